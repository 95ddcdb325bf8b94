#pragma once
// Every Java-side operation the game calls, with its class and signature.
// The callers (FacebookCaller, GeneralCaller, CorvelLog) go through
// JavaBridge; this table is what the desktop stand-in answers and what the
// JVM test checks against the Java classes.

#include <span>

inline constexpr const char* kFacebookControllerClass = "com/dizoridizaz/nocturna/FacebookController";
inline constexpr const char* kActivityClass = "com/dizoridizaz/nocturna/Nocturna";

struct JavaOperation {
    const char* classPath;
    const char* method;
    const char* signature;
};

std::span<const JavaOperation> javaOperations();
// The tabled operation with this class and method, or nullptr.
const JavaOperation* findJavaOperation(const char* classPath, const char* method);
