#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {
void registerMap(Registry&) {}
}  // namespace assetgen::art
