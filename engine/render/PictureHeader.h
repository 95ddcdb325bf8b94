#pragma once
// A picture's size from its header, before anything is decoded: a PNG's
// IHDR chunk or a JPEG's frame header. Decoding takes width x height x 4
// bytes whatever the file's own size, so every picture the program reads (a
// file of the data folder, a download) is measured here first and refused
// when it is larger than it may be; a 1 MB file claiming 16384 x 16384
// pixels never reaches the decoder.

#include <cstddef>
#include <string>

namespace engine {

// The largest side of a picture read from a file. Our own atlases and
// backgrounds are at most 3490 pixels on a side (the largest resolution
// class); 4096 leaves room and bounds one decoded picture at 64 MB.
constexpr int kMaxPictureSide = 4096;

// How far into a JPEG file its frame header is looked for.
constexpr size_t kMaxPictureHeaderBytes = 1u << 20;

// Width and height of the PNG or JPEG in `data`. False, with both 0, for
// other bytes, a cut or broken header, or a side of 0.
bool readPictureHeader(const void* data, size_t size, int& width, int& height);

// The bytes can be handed to the decoder: a JPEG, or a PNG whose chunks
// all lie whole inside them up to its end chunk (a cut or forged length
// makes the decoder read on past the end for ever).
bool pictureIsWhole(const void* data, size_t size);

// The same as readPictureHeader for a file, reading no more of it than the
// header needs; a PNG's chunks are walked by their lengths too, and a file
// whose chunks are not whole reads as no picture.
bool readPictureFileHeader(const std::string& path, int& width, int& height);

// The header is readable and both sides are at most `maxSide`.
bool pictureFits(int width, int height, int maxSide);

} // namespace engine
