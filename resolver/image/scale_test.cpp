#include "resolver/image/scale.h"

#include <gtest/gtest.h>

namespace resolver::image {
namespace {

Rgba filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  Rgba img;
  img.width = w;
  img.height = h;
  // Set in place, not inserted pixel by pixel: GCC 12 warns falsely on that
  // (-Wstringop-overflow, GCC bugs 106199 and 100366).
  img.pixels.resize(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = px[i % 4];
  return img;
}

TEST(ResizeToFit, KeepsAspectAndColour) {
  const struct {
    std::uint32_t w, h, max, out_w, out_h;
  } cases[] = {{256, 256, 128, 128, 128}, {300, 150, 128, 128, 64}, {10, 1000, 128, 1, 128}, {16, 16, 128, 128, 128}, {3, 2, 128, 128, 85}};
  for (const auto& c : cases) {
    Rgba out = resize_to_fit(filled(c.w, c.h, {40, 80, 120, 255}), c.max);
    EXPECT_EQ(out.width, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.out_h) << c.w << "x" << c.h;
    ASSERT_EQ(out.pixels.size(), std::size_t{out.width} * out.height * 4);
    EXPECT_EQ(out.pixels[0], 40);
    EXPECT_EQ(out.pixels[out.pixels.size() - 2], 120);
  }
  EXPECT_EQ(resize_to_fit(Rgba{}, 128).width, 0u);
}

// Half transparent red, half fully transparent black: averaging on
// premultiplied values keeps the colour red rather than darkening it.
TEST(ResizeToFit, TransparentPixelsDoNotDarken) {
  Rgba img = filled(2, 1, {255, 0, 0, 255});
  img.pixels[4] = img.pixels[5] = img.pixels[6] = img.pixels[7] = 0;
  Rgba out = resize_to_fit(img, 1);
  ASSERT_EQ(out.pixels.size(), 4u);
  EXPECT_EQ(out.pixels[0], 255);
  EXPECT_EQ(out.pixels[3], 128);
}

}  // namespace
}  // namespace resolver::image
