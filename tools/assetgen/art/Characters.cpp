#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {
void registerCharacters(Registry&) {}
}  // namespace assetgen::art
