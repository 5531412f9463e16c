// Transforms of 8-bit pixels with the table of results installed write what the same transforms
// write without it: against twins made in a Little CMS context of its own, which has no table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <lcms2_plugin.h>

#include "qximage/ColorTransformMemo.h"

using namespace QXImageNS;

namespace {

// Profiles are made per context: a transform's profiles must belong to its context.
using ProfileMaker = std::function<cmsHPROFILE(cmsContext)>;

cmsHPROFILE srgb(cmsContext c) { return cmsCreate_sRGBProfileTHR(c); }

// An RGB profile with other primaries and a plain gamma of 1.8, so that every stage counts.
cmsHPROFILE wideGamma(cmsContext c) {
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(c, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfileTHR(c, &white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return p;
}

cmsHPROFILE gray(cmsContext c) {
    cmsToneCurve* gamma = cmsBuildGamma(c, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfileTHR(c, cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return p;
}

cmsHPROFILE lab(cmsContext c) { return cmsCreateLab4ProfileTHR(c, nullptr); }

// A CMYK device link with a curve per ink: four-byte pixels in and out.
cmsHPROFILE cmykLink(cmsContext c) {
    cmsToneCurve* gamma = cmsBuildGamma(c, 1.7);
    cmsToneCurve* curves[4] = {gamma, gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateLinearizationDeviceLinkTHR(c, cmsSigCmykData, curves);
    cmsFreeToneCurve(gamma);
    return p;
}

struct Transform {
    cmsHTRANSFORM handle = nullptr;
    // No second profile (to) for a device link.
    Transform(cmsContext c, const ProfileMaker& from, cmsUInt32Number inFormat, const ProfileMaker& to,
              cmsUInt32Number outFormat) {
        cmsHPROFILE a = from(c), b = to ? to(c) : nullptr;
        // As Poppler makes them: no optimisation, black point compensation.
        handle = cmsCreateTransformTHR(c, a, inFormat, b, outFormat, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOOPTIMIZE | cmsFLAGS_BLACKPOINTCOMPENSATION);
        cmsCloseProfile(a);
        if (b) cmsCloseProfile(b);
    }
    ~Transform() {
        if (handle) cmsDeleteTransform(handle);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

// Lines of `width` pixels: long runs, a few colours over and over, and more distinct colours
// than the table holds, so that slots are reused; after `noise` lines of noise (every pixel a
// new colour, well past the sample after which a table seldom found steps aside).
std::vector<std::vector<uint8_t>> sampleLines(unsigned bytesPerPixel, size_t width, int noise) {
    std::vector<std::vector<uint8_t>> lines;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int l = 0; l < noise; ++l) {
        std::vector<uint8_t> line(width * bytesPerPixel);
        for (uint8_t& b : line) b = uint8_t(next() >> 24);
        lines.push_back(std::move(line));
    }
    const int count = int(std::max<size_t>(40, 120000 / width));
    for (int l = 0; l < count; ++l) {
        std::vector<uint8_t> line(width * bytesPerPixel);
        for (size_t px = 0; px < width; ++px) {
            uint32_t colour = 0;
            if (l % 4 == 0) colour = next() >> 8;                           // mostly new colours
            else if (l % 4 == 1) colour = (px / 100) * 0x030507u;           // runs
            else colour = (next() >> 16) % 7 * 0x252525u + uint32_t(l % 3); // a few, repeated
            for (unsigned b = 0; b < bytesPerPixel; ++b) line[px * bytesPerPixel + b] = uint8_t(colour >> (8 * (b % 4)));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

TEST(QXImageColorMemo, ResultsAreTheTransformsOwn) {
    ASSERT_TRUE(RememberColorTransforms());
    EXPECT_TRUE(RememberColorTransforms()); // a second call changes nothing

    struct Case {
        const char* name;
        ProfileMaker from;
        cmsUInt32Number in;
        ProfileMaker to;
        cmsUInt32Number out;
        bool remembered;     // 8-bit pixels without extra channels
        int noise = 0;       // lines of noise first: the table steps aside
        size_t width = 3000; // narrow lines make a smaller table
    } cases[] = {
        {"rgb to rgb", wideGamma, TYPE_RGB_8, srgb, TYPE_RGB_8, true},
        {"bgr to rgb", srgb, TYPE_BGR_8, wideGamma, TYPE_RGB_8, true},
        {"gray to rgb", gray, TYPE_GRAY_8, srgb, TYPE_RGB_8, true},
        {"rgb to gray", wideGamma, TYPE_RGB_8, gray, TYPE_GRAY_8, true},
        {"rgb to lab", srgb, TYPE_RGB_8, lab, TYPE_Lab_8, true},
        {"cmyk link", cmykLink, TYPE_CMYK_8, nullptr, TYPE_CMYK_8, true},
        {"rgb to 4-byte rgb", srgb, TYPE_RGB_8, wideGamma, TYPE_BGRA_8, false},
        {"16-bit rgb", wideGamma, TYPE_RGB_16, srgb, TYPE_RGB_16, false},
        {"rgb to rgb after noise", wideGamma, TYPE_RGB_8, srgb, TYPE_RGB_8, true, 150},
        {"cmyk link after noise", cmykLink, TYPE_CMYK_8, nullptr, TYPE_CMYK_8, true, 150},
        {"rgb to rgb, narrow lines", wideGamma, TYPE_RGB_8, srgb, TYPE_RGB_8, true, 0, 100},
        {"cmyk link, narrow lines", cmykLink, TYPE_CMYK_8, nullptr, TYPE_CMYK_8, true, 0, 100},
    };
    cmsContext own = cmsCreateContext(nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform remembering(nullptr, c.from, c.in, c.to, c.out);
        Transform plain(own, c.from, c.in, c.to, c.out);
        ASSERT_NE(remembering.handle, nullptr);
        ASSERT_NE(plain.handle, nullptr);
        const unsigned inBytes = T_BYTES(c.in) * (T_CHANNELS(c.in) + T_EXTRA(c.in));
        const unsigned outBytes = T_BYTES(c.out) * (T_CHANNELS(c.out) + T_EXTRA(c.out));
        // Twice over the lines: the second pass reads what the first left in the table.
        const auto lines = sampleLines(inBytes, c.width, c.noise);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t l = 0; l < lines.size(); ++l) {
                const auto n = cmsUInt32Number(lines[l].size() / inBytes);
                std::vector<uint8_t> got(size_t(n) * outBytes, 0xA5), want(size_t(n) * outBytes, 0xA5);
                cmsDoTransform(remembering.handle, lines[l].data(), got.data(), n);
                cmsDoTransform(plain.handle, lines[l].data(), want.data(), n);
                ASSERT_EQ(got, want) << "pass " << pass << " line " << l;
                // Short calls (single colours) are not looked up.
                cmsDoTransform(remembering.handle, lines[l].data(), got.data(), 5);
                cmsDoTransform(plain.handle, lines[l].data(), want.data(), 5);
                ASSERT_EQ(got, want) << "pass " << pass << " line " << l << ", five pixels";
                if (inBytes == outBytes) { // in place
                    std::vector<uint8_t> same = lines[l];
                    cmsDoTransform(remembering.handle, same.data(), same.data(), n);
                    ASSERT_EQ(same, want) << "pass " << pass << " line " << l << ", in place";
                }
            }
        }
        // The comparison is between two different paths: only the first keeps a table.
        EXPECT_EQ(_cmsGetTransformUserData(static_cast<_cmstransform_struct*>(remembering.handle)) != nullptr,
                  c.remembered);
        EXPECT_EQ(_cmsGetTransformUserData(static_cast<_cmstransform_struct*>(plain.handle)), nullptr);
    }
    cmsDeleteContext(own);
}

TEST(QXImageColorMemo, OneTransformCalledOnSeveralThreadsAtOnce) {
    // The drawing libraries share a transform between the pages drawn at once: threads that
    // call it from its very first call on make one table between them, and each gets the
    // transform's own results.
    ASSERT_TRUE(RememberColorTransforms());
    cmsContext own = cmsCreateContext(nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    Transform remembering(nullptr, wideGamma, TYPE_RGB_8, srgb, TYPE_RGB_8);
    Transform plain(own, wideGamma, TYPE_RGB_8, srgb, TYPE_RGB_8);
    ASSERT_NE(remembering.handle, nullptr);
    ASSERT_NE(plain.handle, nullptr);
    const auto lines = sampleLines(3, 1000, 0);
    std::vector<std::vector<uint8_t>> want;
    for (const auto& line : lines) {
        want.emplace_back(line.size());
        cmsDoTransform(plain.handle, line.data(), want.back().data(), cmsUInt32Number(line.size() / 3));
    }
    constexpr int kThreads = 4;
    std::vector<int> wrong(kThreads, 0);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int pass = 0; pass < 2; ++pass)
                for (size_t l = 0; l < lines.size(); ++l) {
                    const size_t at = (l + size_t(t) * 7) % lines.size(); // each its own order
                    std::vector<uint8_t> got(lines[at].size());
                    cmsDoTransform(remembering.handle, lines[at].data(), got.data(),
                                   cmsUInt32Number(lines[at].size() / 3));
                    if (got != want[at]) ++wrong[t];
                }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_NE(_cmsGetTransformUserData(static_cast<_cmstransform_struct*>(remembering.handle)), nullptr);
    cmsDeleteContext(own);
}
