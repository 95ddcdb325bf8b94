#include "Art.h"
#include "Svg.h"
#include "Style.h"

namespace assetgen::art {
void registerBoard(Registry&) {}
}  // namespace assetgen::art
