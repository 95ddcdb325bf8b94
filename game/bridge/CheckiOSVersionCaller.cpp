/*
 * The arguments are ignored. Equal, greater and less are all false for the same text, so a caller
 * cannot conclude one of them from another being false.
 */
#include "game/bridge/CheckiOSVersionCaller.h"

bool CheckiOSVersionCaller::systemVersionEqualTo(const std::string&) { return false; }
bool CheckiOSVersionCaller::systemVersionGreaterThan(const std::string&) { return false; }
bool CheckiOSVersionCaller::systemVersionGreaterThanOrEqualTo(const std::string&) { return false; }
bool CheckiOSVersionCaller::systemVersionLessThan(const std::string&) { return false; }
bool CheckiOSVersionCaller::systemVersionLessThanOrEqualTo(const std::string&) { return false; }
std::string CheckiOSVersionCaller::getiOSSystemDevice() { return std::string(); }
