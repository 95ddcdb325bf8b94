// The desktop's stand-in social network has no browser counterpart yet: in
// the page the player plays without a social-network session, as on the
// desktop when no stand-in server is given (a login ends at once without a
// session and the map says so in its own words).

#include "game/bridge/DesktopSocial.h"

DesktopSocial::DesktopSocial(Options options) : options_(std::move(options)) {}
DesktopSocial::~DesktopSocial() = default;
bool DesktopSocial::call(const JavaCall&, JavaValue&) { return false; }
bool DesktopSocial::isLoggedIn() const { return false; }
int64_t DesktopSocial::playerId() const { return 0; }
void DesktopSocial::waitIdle() {}
bool DesktopSocial::isIdle() const { return true; }
DesktopSocial::Options DesktopSocial::fromEnvironment() { return {}; }
