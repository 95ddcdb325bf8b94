// HTTPS peers are verified: a loopback TLS server with a certificate made
// here is refused until its certificate is given as the CA bundle, and then
// still refused under a host name the certificate does not name.

#include "OnlineWorld.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// A self-signed certificate for the address 127.0.0.1 only.
struct Certificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    // Builds the certificate field by field and signs it last, as the signature covers all that
    // was set before.
    Certificate() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago for the next hour, counted from the system's time and not from
        // the fixed WallClock of the fixture.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Nocturna test"),
                                   -1, -1, 0);
        // Issuer equals subject, which makes it self-signed and lets the same certificate serve as
        // its own CA.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        // The context starts uninitialised; this marks it as having no configuration database,
        // which X509V3_set_ctx does not do.
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const char* ext : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
            const std::string e(ext);
            // Splits at the first '=': "basicConstraints=critical,CA:TRUE" gives the name
            // "basicConstraints" and the value "critical,CA:TRUE".
            const size_t eq = e.find('=');
            X509_EXTENSION* x = X509V3_EXT_conf(nullptr, &ctx, e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
            // The certificate takes a copy, so the extension is still ours to free.
            X509_add_ext(cert, x, -1);
            X509_EXTENSION_free(x);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    ~Certificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // Writes the certificate alone; the private key stays in memory.
    void writePem(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
};

class Https : public OnlineWorld {};

} // namespace

TEST_F(Https, PeerAndHostNameAreVerified) {
    Certificate c;
    ASSERT_TRUE(c.key && c.cert);
    c.writePem(folder.file("ca.pem"));
    httplib::SSLServer tls(c.cert, c.key);
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("witch", "text/plain"); });
    // Binding here yields the port before the blocking listen moves to its own thread; the wait
    // below keeps the first case from failing just because nobody listens yet.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    struct Case {
        const char* name;
        std::string caFile;
        std::string host;
        bool succeed;
    };
    // The first and last cases each differ from the middle one in a single setting, the bundle or
    // the host, so a refusal can be pinned on it.
    const Case cases[] = {
        {"unknown issuer", "", "127.0.0.1", false},
        {"issuer given as the CA bundle", folder.file("ca.pem"), "127.0.0.1", true},
        {"a host name the certificate does not name", folder.file("ca.pem"), "localhost", false},
    };
    for (const Case& k : cases) {
        GameHttpClient::setCaFile(k.caFile);
        bool done = false, ok = false;
        std::string body;
        auto r = GameHttpRequest::create();
        r->setRequestType(GameHttpRequest::Type::GET);
        r->setUrl("https://" + k.host + ":" + std::to_string(port) + "/hello");
        // Captures the loop's locals by reference, so the round must not end before the callback
        // has run; pumpUntil waits for that.
        r->setResponseCallback([&](GameHttpClient*, GameHttpResponse* resp) {
            done = true;
            ok = resp->isSucceed();
            body = resp->getResponseDataString();
        });
        GameHttpClient::getInstance()->send(r);
        ASSERT_TRUE(pumpUntil([&] { return done; })) << k.name;
        EXPECT_EQ(ok, k.succeed) << k.name;
        if (k.succeed) {
            EXPECT_EQ(body, "witch");
        }
    }
    // The CA file is a static setting that TearDown does not reset.
    GameHttpClient::setCaFile("");
    // stop() makes listen_after_bind return; without it join() would wait forever.
    tls.stop();
    t.join();
}
