// Writes the pipes' pictures into a textures folder: "pipes_texture.png", a
// length of metal pipe that repeats along its width (light along the middle,
// dark rims, a joint band); the corner collars a segmented pipe lays over its
// joints ("pipe_elbow_45.png", "pipe_elbow_90.png", "pipe_elbow_135.png") and
// the stud a track lays at its ends and joints ("track_stud.png"); and
// "obj_endcap.jpg", the band of stone that caps a level's top and bottom
// edges (a JPEG: it needs no transparency).
#include "TextureDrawing.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

bool writePipe(std::string const& path)
{
    int const width = 128;
    int const height = 64;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        // Across the pipe: a round bar, brightest along its middle, so that
        // it reads the same whichever way a piece is laid.
        float const v = (y + 0.5f) / height;
        float const across = std::cos((v - 0.5f) * 3.14159265f);
        float const light = 0.35f + 0.65f * std::fmax(0.0f, across);
        for (int x = 0; x < width; ++x) {
            float const u = (x + 0.5f) / width;
            // A collar at each end of the repeat, so pieces read as joined lengths.
            bool const collar = u < 0.06f || u > 0.94f;
            bool const rim = v < 0.08f || v > 0.92f;
            float const shade = light * (collar ? 0.8f : 1.0f) * (rim ? 0.55f : 1.0f);
            rgba.push_back(uint8_t(std::fmin(255.0f, 120.0f * shade + 20.0f)));
            rgba.push_back(uint8_t(std::fmin(255.0f, 132.0f * shade + 20.0f)));
            rgba.push_back(uint8_t(std::fmin(255.0f, 150.0f * shade + 24.0f)));
            rgba.push_back(255);
        }
    }
    return TextureDrawing::savePng(path, width, height, rgba);
}

// A round collar over a joint, centred in a square: a corner sprite is
// `SegmentedSprite_CornerScaleFactor` pipe widths across, so the collar's
// radius is given as a share of that. Sharper turns get a wider collar; a
// ring of bolts shows it is a fitting.
bool writeCollar(std::string const& path, float radius, int bolts)
{
    int const size = 64;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float const u = (x + 0.5f) / size - 0.5f;
            float const v = (y + 0.5f) / size - 0.5f;
            float const r = std::sqrt(u * u + v * v);
            float const a = std::atan2(v, u);
            bool const bolt = bolts > 0 && std::fabs(r - radius * 0.72f) < radius * 0.12f &&
                              std::cos(float(bolts) * a) > 0.8f;
            if (r > radius) {
                rgba.insert(rgba.end(), {0, 0, 0, 0});
                continue;
            }
            float const light = 0.55f + 0.45f * (1.0f - r / radius);
            float const shade = bolt ? 0.45f : light;
            rgba.push_back(uint8_t(std::fmin(255.0f, 130.0f * shade + 20.0f)));
            rgba.push_back(uint8_t(std::fmin(255.0f, 140.0f * shade + 20.0f)));
            rgba.push_back(uint8_t(std::fmin(255.0f, 158.0f * shade + 24.0f)));
            rgba.push_back(255);
        }
    }
    return TextureDrawing::savePng(path, size, size, rgba);
}

bool writeEndcap(std::string const& path)
{
    int const width = 256;
    int const height = 64;
    std::vector<uint8_t> rgb;
    uint32_t noise = 12345u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            float const grain = float(noise >> 24) / 255.0f;
            // Stone that darkens away from the level, with a bright lip at its inner edge.
            float const v = (y + 0.5f) / height;
            float const lip = v < 0.12f ? 1.4f : 1.0f;
            float const level = (0.55f - 0.3f * v + 0.12f * grain) * lip;
            rgb.push_back(uint8_t(std::fmin(255.0f, 150.0f * level)));
            rgb.push_back(uint8_t(std::fmin(255.0f, 128.0f * level)));
            rgb.push_back(uint8_t(std::fmin(255.0f, 104.0f * level)));
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file);
    compress.image_width = JDIMENSION(width);
    compress.image_height = JDIMENSION(height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 90, TRUE);
    jpeg_start_compress(&compress, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = &rgb[size_t(y) * size_t(width) * 3];
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    bool const closed = std::fclose(file) == 0;
    if (!closed)
        std::fprintf(stderr, "write of %s failed\n", path.c_str());
    return closed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
        return 2;
    }
    std::string const folder = std::string(argv[1]) + "/";
    bool ok = writePipe(folder + "pipes_texture.png");
    ok &= writeEndcap(folder + "obj_endcap.jpg");
    ok &= writeCollar(folder + "pipe_elbow_45.png", 0.22f, 8);
    ok &= writeCollar(folder + "pipe_elbow_90.png", 0.19f, 6);
    ok &= writeCollar(folder + "pipe_elbow_135.png", 0.16f, 4);
    ok &= writeCollar(folder + "track_stud.png", 0.3f, 0);
    return ok ? 0 : 1;
}
