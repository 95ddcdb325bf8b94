#pragma once
// The JNI half of the Java bridge: the backend that performs JavaBridge's
// calls in a real JVM, and the helpers the native entry points use.
//
// Java methods are looked up anew on every call, by class path, name and
// signature. A class or method that cannot be found, and a method that
// throws, answer the zero value; the pending exception is cleared and the
// failure logged. Every call runs inside its own local-reference frame, and
// a thread that is not attached to the VM is attached on first use and
// detached when it ends.

#include "game/bridge/CppCaller.h"
#include "game/bridge/JavaBridge.h"

#include <jni.h>

#include <string>

class JniBackend : public JavaBackend {
public:
    JavaValue call(const JavaCall& call) override;
};

namespace jni {

// Remembers the VM, keeps the class loader of CppCaller for threads that
// start outside Java, installs JniBackend as the bridge and CorvelLog as the
// engine's log. Called from JNI_OnLoad.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// This thread's environment, attaching the thread if needed; nullptr
// without a VM.
JNIEnv* env();

// The class at `classPath` ("com/dizoridizaz/nocturna/Nocturna"), also from
// threads whose class loader cannot see the application's classes. Returns
// a local reference or nullptr (no exception left pending).
jclass findClass(JNIEnv* env, const char* classPath);

// Java string <-> UTF-8, through UTF-16 (Java's "modified UTF-8" is not
// UTF-8). A null jstring reads as std::nullopt; a null text gives a null
// jstring.
CppCaller::Text toText(JNIEnv* env, jstring s);
jstring newString(JNIEnv* env, const char* utf8);
jstring newString(JNIEnv* env, const std::string& utf8);

} // namespace jni
