#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {
void registerBoosters(Registry&) {}
}  // namespace assetgen::art
