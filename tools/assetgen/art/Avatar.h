// Account pictures of the stand-in social network (see Avatar.cpp).
#pragma once

#include <string>

namespace assetgen {

// The portrait of the account named `seed` as an SVG document of size x size.
std::string avatarSvg(const std::string& seed, int size);
// The same as PNG bytes; empty with `error` set when drawing fails.
std::string avatarPng(const std::string& seed, int size, std::string& error);

}  // namespace assetgen
