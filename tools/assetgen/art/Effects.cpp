#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {
void registerEffects(Registry&) {}
}  // namespace assetgen::art
