#pragma once
// An RGBA8 picture, top row first, and its PNG file form.
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool writePng(const std::string& path, const Image& image, std::string* error);
// Reads any PNG, converted to RGBA8.
bool readPng(const std::string& path, Image& image, std::string* error);
} // namespace platform
