/*
 * Packs a method name, class path, result type and arguments into a JavaCall and hands it to the
 * one installed backend. The typed helpers wrap their arguments as JavaArg values, go through
 * call, and pick the field of the answer that fits their result type. The backend pointer is the
 * only shared state, and a mutex guards it while it is read or replaced, but not while a call
 * runs.
 */
#include "game/bridge/JavaBridge.h"

#include "game/bridge/DesktopBridge.h"

#include <array>
#include <mutex>

namespace {

struct BackendSlot {
    std::mutex mutex;
    std::shared_ptr<JavaBackend> backend;
};

// Built on first use, so the bridge also works from static initializers in other files.
BackendSlot& slot() {
    static BackendSlot s;
    return s;
}

const char* codeOf(JavaResult r) {
    switch (r) {
    case JavaResult::Void: return "V";
    case JavaResult::Bool: return "Z";
    case JavaResult::Int: return "I";
    case JavaResult::Long: return "J";
    case JavaResult::Float: return "F";
    case JavaResult::String: return "Ljava/lang/String;";
    }
    return "V";
}

// The array is a temporary of the calling helper and lives until that helper's statement ends, so
// the span stays valid for the whole call.
template <size_t N>
JavaValue callWith(const char* method, const char* classPath, JavaResult result,
                   const std::array<JavaArg, N>& args) {
    return JavaBridge::call(method, classPath, result, std::span<const JavaArg>(args.data(), N));
}

} // namespace

void JavaBridge::setBackend(std::shared_ptr<JavaBackend> backend) {
    // The old backend is released while the lock is held. If this was its last owner, its
    // destructor runs here and must not call back into the bridge, because the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(slot().mutex);
    slot().backend = std::move(backend);
}

std::shared_ptr<JavaBackend> JavaBridge::backend() {
    std::lock_guard<std::mutex> lock(slot().mutex);
    // Created on demand, so after setBackend(nullptr) the next call gets a fresh desktop backend.
    if (!slot().backend) slot().backend = std::make_shared<DesktopBridge>();
    return slot().backend;
}

// Codes are joined in argument order with no separator: two ints with a Bool result give "(II)Z",
// and no arguments with a Long result give "()J".
std::string JavaBridge::signatureOf(std::span<const JavaArg> args, JavaResult result) {
    std::string sig = "(";
    for (const JavaArg& a : args) {
        switch (a.kind) {
        case JavaArg::Kind::Int: sig += "I"; break;
        case JavaArg::Kind::Bool: sig += "Z"; break;
        case JavaArg::Kind::Text: sig += "Ljava/lang/String;"; break;
        }
    }
    sig += ")";
    sig += codeOf(result);
    return sig;
}

JavaValue JavaBridge::call(const char* method, const char* classPath, JavaResult result,
                           std::span<const JavaArg> args) {
    // Without a method or class name, the zero value is answered and no backend is asked.
    if (!method || !classPath) return JavaValue{};
    JavaCall c;
    c.method = method;
    c.classPath = classPath;
    c.signature = signatureOf(args, result);
    c.result = result;
    // The arguments, like the two names, are borrowed; a backend must copy what it wants to keep
    // after the call.
    c.args = args;
    // The local owner keeps the backend alive even if another thread replaces it during the call.
    // The lock is already free by then, so the backend may use the bridge itself.
    std::shared_ptr<JavaBackend> b = backend();
    return b->call(c);
}

void JavaBridge::jniCommonVoidCall(const char* m, const char* c) {
    call(m, c, JavaResult::Void, {});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, int a) {
    callWith(m, c, JavaResult::Void, std::array{JavaArg::ofInt(a)});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, int a, int b) {
    callWith(m, c, JavaResult::Void, std::array{JavaArg::ofInt(a), JavaArg::ofInt(b)});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, const char* a) {
    callWith(m, c, JavaResult::Void, std::array{JavaArg::ofText(a)});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, const char* a, int b) {
    callWith(m, c, JavaResult::Void, std::array{JavaArg::ofText(a), JavaArg::ofInt(b)});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, const char* a, const char* b) {
    callWith(m, c, JavaResult::Void, std::array{JavaArg::ofText(a), JavaArg::ofText(b)});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, const char* a, const char* b,
                                   int d) {
    callWith(m, c, JavaResult::Void,
             std::array{JavaArg::ofText(a), JavaArg::ofText(b), JavaArg::ofInt(d)});
}
void JavaBridge::jniCommonVoidCall(const char* m, const char* c, const char* a, const char* b,
                                   const char* d) {
    callWith(m, c, JavaResult::Void,
             std::array{JavaArg::ofText(a), JavaArg::ofText(b), JavaArg::ofText(d)});
}

bool JavaBridge::jniCommonBoolCall(const char* m, const char* c) {
    // The field read must belong to the result type asked for: z for Bool here, then i, j, f and s
    // below. The other fields just hold their defaults.
    return call(m, c, JavaResult::Bool, {}).z;
}
int JavaBridge::jniCommonIntCall(const char* m, const char* c) {
    return call(m, c, JavaResult::Int, {}).i;
}
int64_t JavaBridge::jniCommonLongCall(const char* m, const char* c) {
    return call(m, c, JavaResult::Long, {}).j;
}
float JavaBridge::jniCommonFloatCall(const char* m, const char* c) {
    return call(m, c, JavaResult::Float, {}).f;
}
std::string JavaBridge::jniCommonStringCall(const char* m, const char* c) {
    return call(m, c, JavaResult::String, {}).s;
}
std::string JavaBridge::jniCommonStringCall(const char* m, const char* c, const char* a) {
    return callWith(m, c, JavaResult::String, std::array{JavaArg::ofText(a)}).s;
}
