#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {
void registerInterface(Registry&) {}
}  // namespace assetgen::art
