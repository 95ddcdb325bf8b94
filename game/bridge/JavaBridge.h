#pragma once
// Static calls into the Android side's Java classes, by method name, class
// path and arguments. The Java signature follows from the C++ types:
// int -> "I", bool -> "Z", text -> "Ljava/lang/String;"; results Void "V",
// Bool "Z", Int "I", Long "J", Float "F", String "Ljava/lang/String;".
//
// Every call goes through one JavaBackend: the JNI one on Android (and in
// the JVM test), the desktop stand-in everywhere else. A method that cannot
// be found, or that throws, answers the zero value of its type (false, 0,
// 0.0, an empty text) and the game goes on.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// One argument of a static Java call. Texts may be null (passed as a null
// Java string).
struct JavaArg {
    enum class Kind { Int, Bool, Text };
    Kind kind = Kind::Int;
    int32_t i = 0;
    bool z = false;
    const char* text = nullptr;

    static JavaArg ofInt(int32_t v) { JavaArg a; a.kind = Kind::Int; a.i = v; return a; }
    static JavaArg ofBool(bool v) { JavaArg a; a.kind = Kind::Bool; a.z = v; return a; }
    static JavaArg ofText(const char* v) { JavaArg a; a.kind = Kind::Text; a.text = v; return a; }
};

enum class JavaResult { Void, Bool, Int, Long, Float, String };

struct JavaCall {
    const char* method = "";
    const char* classPath = "";
    std::string signature; // e.g. "(Ljava/lang/String;I)V"
    JavaResult result = JavaResult::Void;
    std::span<const JavaArg> args;
};

// The answer of a call; only the field of the call's result type is used.
struct JavaValue {
    bool z = false;
    int32_t i = 0;
    int64_t j = 0;
    float f = 0.0f;
    std::string s;
};

// What a bridge implementation provides: perform one static call and answer
// its result, or the zero value when it cannot.
class JavaBackend {
public:
    virtual ~JavaBackend() = default;
    virtual JavaValue call(const JavaCall& call) = 0;
};

class JavaBridge {
public:
    // The backend every call goes through; the desktop stand-in until
    // another is installed. Passing nullptr restores the desktop stand-in.
    static void setBackend(std::shared_ptr<JavaBackend> backend);
    static std::shared_ptr<JavaBackend> backend();

    // "(" + argument codes + ")" + result code.
    static std::string signatureOf(std::span<const JavaArg> args, JavaResult result);

    static void jniCommonVoidCall(const char* method, const char* classPath);
    static void jniCommonVoidCall(const char* method, const char* classPath, int a);
    static void jniCommonVoidCall(const char* method, const char* classPath, int a, int b);
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* a);
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* a, int b);
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* a,
                                  const char* b);
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* a,
                                  const char* b, int c);
    static void jniCommonVoidCall(const char* method, const char* classPath, const char* a,
                                  const char* b, const char* c);

    static bool jniCommonBoolCall(const char* method, const char* classPath);
    static int jniCommonIntCall(const char* method, const char* classPath);
    static int64_t jniCommonLongCall(const char* method, const char* classPath);
    static float jniCommonFloatCall(const char* method, const char* classPath);
    static std::string jniCommonStringCall(const char* method, const char* classPath);
    static std::string jniCommonStringCall(const char* method, const char* classPath, const char* a);

    // The general form the overloads above use.
    static JavaValue call(const char* method, const char* classPath, JavaResult result,
                          std::span<const JavaArg> args);
};
