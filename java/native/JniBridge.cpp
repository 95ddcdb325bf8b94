/*
 * Carries calls between the game's C++ code and a Java VM through JNI. Loading the library enters
 * setJavaVM, which stores the VM and a class loader in the globals below and installs a
 * JniBackend, so it has to run before the helpers can reach Java. From then on a JavaCall gets the
 * thread's environment from env, looks up class and method, converts the arguments, makes the call
 * and turns the answer into a JavaValue. Failures met on the way are kept as a code and logged at
 * the end, once the local references are gone.
 */
#include "JniBridge.h"

#include "game/bridge/CorvelLog.h"
#include "game/bridge/TextCodec.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace {

std::atomic<JavaVM*> theVM{nullptr};
// Set together with loadClassMethod in setJavaVM and read by findClass. It has to be global,
// because a local reference ends with the native call that made it and cannot be used on another
// thread.
jobject appClassLoader = nullptr; // global reference
jmethodID loadClassMethod = nullptr;

pthread_key_t attachedKey;
std::once_flag keyOnce;

// Destructor of attachedKey. pthreads runs it only where the key holds a non-null value, and env
// sets one only on threads it attached itself, so threads that Java started are not detached here.
void detachThread(void*) {
    if (JavaVM* vm = theVM.load()) vm->DetachCurrentThread();
}

// Clears a pending exception; true when there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Ties the life of local references to a C++ scope. This matters on attached native threads, where
// no return to Java would release them and repeated calls would pile them up.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
        ok_ = env_->PushLocalFrame(capacity) == 0;
        // A failed push leaves an OutOfMemoryError pending, and there is then no frame to pop.
        if (!ok_) clearException(env_);
    }
    ~LocalFrame() {
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_ = false;
};

const char* resultName(JavaResult r) {
    switch (r) {
    case JavaResult::Void: return "void";
    case JavaResult::Bool: return "bool";
    case JavaResult::Int: return "int";
    case JavaResult::Long: return "long";
    case JavaResult::Float: return "float";
    case JavaResult::String: return "string";
    }
    return "?";
}

} // namespace

namespace jni {

void setJavaVM(JavaVM* vm) {
    theVM.store(vm);
    if (!vm) return;
    JNIEnv* e = env();
    if (e && !appClassLoader) {
        // While JNI_OnLoad runs, FindClass uses the loader of the class that is loading the
        // library, so the application's classes can be found here even though a native thread
        // could not find them later.
        jclass caller = e->FindClass("com/dizoridizaz/nocturna/CppCaller");
        if (caller) {
            jclass classClass = e->FindClass("java/lang/Class");
            jmethodID getLoader = classClass ? e->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
            jobject loader = getLoader ? e->CallObjectMethod(caller, getLoader) : nullptr;
            if (clearException(e)) loader = nullptr;
            jclass loaderClass = loader ? e->FindClass("java/lang/ClassLoader") : nullptr;
            if (loader && loaderClass) {
                loadClassMethod = e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
                if (loadClassMethod) appClassLoader = e->NewGlobalRef(loader);
            }
            clearException(e);
            if (loader) e->DeleteLocalRef(loader);
            if (loaderClass) e->DeleteLocalRef(loaderClass);
            if (classClass) e->DeleteLocalRef(classClass);
            e->DeleteLocalRef(caller);
        }
        clearException(e);
    }
    JavaBridge::setBackend(std::make_shared<JniBackend>());
    CorvelLog::install();
}

JavaVM* javaVM() { return theVM.load(); }

JNIEnv* env() {
    JavaVM* vm = theVM.load();
    if (!vm) return nullptr;
    JNIEnv* e = nullptr;
    jint got = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (got == JNI_OK) return e;
    if (got != JNI_EDETACHED) return nullptr;
#ifdef __ANDROID__
    // Android's jni.h declares the first parameter as JNIEnv**, the JDK's as void**.
    if (vm->AttachCurrentThread(&e, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
#endif
    // Detach when the thread ends, so the VM does not wait for it forever.
    std::call_once(keyOnce, [] { pthread_key_create(&attachedKey, detachThread); });
    pthread_setspecific(attachedKey, vm);
    return e;
}

jclass findClass(JNIEnv* e, const char* classPath) {
    jclass cls = e->FindClass(classPath);
    if (cls) return cls;
    // The failed lookup left an exception pending, and CallObjectMethod below may not run with
    // one.
    clearException(e);
    if (!appClassLoader || !loadClassMethod) return nullptr;
    // A thread started natively sees only the system classes; ask the
    // loader of the application instead, with the dotted name.
    std::string dotted(classPath);
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring name = e->NewStringUTF(dotted.c_str());
    if (!name) {
        clearException(e);
        return nullptr;
    }
    jobject found = e->CallObjectMethod(appClassLoader, loadClassMethod, name);
    e->DeleteLocalRef(name);
    if (clearException(e)) return nullptr;
    return static_cast<jclass>(found);
}

CppCaller::Text toText(JNIEnv* e, jstring s) {
    if (!s) return std::nullopt;
    jsize n = e->GetStringLength(s);
    std::vector<jchar> chars(static_cast<size_t>(n));
    if (n > 0) e->GetStringRegion(s, 0, n, chars.data());
    // A failed read gives an empty text, so std::nullopt keeps meaning a Java null.
    if (clearException(e)) return std::string();
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return utf16ToUtf8(reinterpret_cast<const char16_t*>(chars.data()), chars.size());
}

jstring newString(JNIEnv* e, const char* utf8) {
    if (!utf8) return nullptr;
    return newString(e, std::string(utf8));
}

jstring newString(JNIEnv* e, const std::string& utf8) {
    std::u16string u = utf8ToUtf16(utf8);
    jstring s = e->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    if (!s) clearException(e);
    return s;
}

} // namespace jni

JavaValue JniBackend::call(const JavaCall& c) {
    JavaValue result;
    JNIEnv* e = jni::env();
    if (!e) {
        CorvelLog::uLog("[JavaBridge] no Java VM for %s", c.method);
        return result;
    }
    if (e->ExceptionCheck()) {
        // Not ours to clear: it belongs to the Java code that called in.
        CorvelLog::uLog("[JavaBridge] %s skipped: a Java exception is pending", c.method);
        return result;
    }

    enum class Failure { None, Frame, Class, Method, Argument, Thrown } failure = Failure::None;
    {
        // Room for the class, the result and a few helpers, plus one string per argument: two
        // arguments ask for 10 references.
        LocalFrame frame(e, static_cast<jint>(8 + c.args.size()));
        if (!frame.ok()) {
            failure = Failure::Frame;
        } else if (jclass cls = jni::findClass(e, c.classPath); !cls) {
            failure = Failure::Class;
        } else if (jmethodID id = e->GetStaticMethodID(cls, c.method, c.signature.c_str()); !id) {
            clearException(e);
            failure = Failure::Method;
        } else {
            std::vector<jvalue> args(c.args.size());
            // Stops at the first text that cannot be made; strings already created go with the
            // frame.
            for (size_t i = 0; i < c.args.size() && failure == Failure::None; ++i) {
                const JavaArg& a = c.args[i];
                switch (a.kind) {
                case JavaArg::Kind::Int: args[i].i = a.i; break;
                case JavaArg::Kind::Bool: args[i].z = a.z ? JNI_TRUE : JNI_FALSE; break;
                case JavaArg::Kind::Text:
                    args[i].l = jni::newString(e, a.text);
                    // A null text is a valid argument and reaches Java as null; only a real text
                    // without a string is a failure.
                    if (a.text && !args[i].l) failure = Failure::Argument;
                    break;
                }
            }
            if (failure == Failure::None) {
                const jvalue* av = args.empty() ? nullptr : args.data();
                switch (c.result) {
                case JavaResult::Void: e->CallStaticVoidMethodA(cls, id, av); break;
                case JavaResult::Bool: result.z = e->CallStaticBooleanMethodA(cls, id, av) == JNI_TRUE; break;
                case JavaResult::Int: result.i = e->CallStaticIntMethodA(cls, id, av); break;
                case JavaResult::Long: result.j = e->CallStaticLongMethodA(cls, id, av); break;
                case JavaResult::Float: result.f = e->CallStaticFloatMethodA(cls, id, av); break;
                case JavaResult::String: {
                    jobject s = e->CallStaticObjectMethodA(cls, id, av);
                    // The string may not be read while an exception is pending, so a throw is left
                    // for the check below. A null answer becomes an empty text.
                    if (!e->ExceptionCheck()) result.s = jni::toText(e, static_cast<jstring>(s)).value_or("");
                    break;
                }
                }
                if (clearException(e)) {
                    failure = Failure::Thrown;
                    result = JavaValue{};
                }
            }
        }
        // The frame pops the class, the strings and the result here.
    }

    // Logged only after the frame is popped and the exception cleared, since a log line may itself
    // call into Java.
    switch (failure) {
    case Failure::None: break;
    case Failure::Frame: CorvelLog::uLog("[JavaBridge] %s: no room for local references", c.method); break;
    case Failure::Class:
        CorvelLog::uLog("[JavaBridge] class %s not found; %s answers the zero %s", c.classPath, c.method,
                        resultName(c.result));
        break;
    case Failure::Method:
        CorvelLog::uLog("[JavaBridge] no method %s%s in %s; answering the zero %s", c.method, c.signature.c_str(),
                        c.classPath, resultName(c.result));
        break;
    case Failure::Argument: CorvelLog::uLog("[JavaBridge] %s: a text argument could not be made", c.method); break;
    case Failure::Thrown:
        CorvelLog::uLog("[JavaBridge] %s%s threw; answering the zero %s", c.method, c.signature.c_str(),
                        resultName(c.result));
        break;
    }
    return result;
}

// The VM calls this when it loads the game's library (as a shared library
// on Android, as a library linked into the program in the JVM test).
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    jni::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

#ifdef JNI_VERSION_1_8
// A VM looks for this name, JNI_OnLoad_ plus the library's name, when the library is linked into
// the program, and it accepts only version 1.8 or later from it.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_nocturna(JavaVM* vm, void*) {
    jni::setJavaVM(vm);
    return JNI_VERSION_1_8;
}
#endif
