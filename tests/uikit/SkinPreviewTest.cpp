// skin-preview renders the sample window with every control type.
#include <cairo.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/TempFolder.h"
#include "tests/uikit/KitFixture.h"

// Declared here so the spawned preview receives this process's environment unchanged.
extern char** environ;

namespace {

// Puts the binary path in front as argv[0] and passes the strings as a null-terminated array. It
// then waits for the child. It returns the child's exit code, or -1 if the spawn fails or the
// child does not exit normally, so a crash never matches an expected code.
int runPreview(std::vector<std::string> args) {
    args.insert(args.begin(), SKIN_PREVIEW_PATH);
    std::vector<char*> argv;
    // The pointers point into the strings of `args`, which stays unchanged until the spawn is
    // done.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn reports failure through its return value, not errno.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SkinPreviewTest, RendersTheSampleWindowWithEveryControl) {
    testing_support::TempFolder out;
    const std::string png = out / "sample.png";
    // Only an exit code of 0 means the PNG was written and can be read below.
    ASSERT_EQ(0, runPreview({"--skin", SAMPLE_SKIN, "--markup", "sample.xml", "--scale", "2",
                             "--tab", "pages=1", "--select", "language_combox=3", "--out", png}));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(image));
    EXPECT_EQ(960, cairo_image_surface_get_width(image));  // 480 logical pixels at scale 2
    EXPECT_EQ(720, cairo_image_surface_get_height(image));
    // The Install button's fill, away from its text.
    EXPECT_EQ(0xFFC0692Bu, uikit_testing::pixelAt(image, 2 * 220, 2 * 275));
    cairo_surface_destroy(image);
}

TEST(SkinPreviewTest, ReportsUsageAndMarkupErrors) {
    testing_support::TempFolder out;
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Usage errors (no --skin, an unknown option) exit with 1. Markup errors (a missing file,
    // selecting a hidden item) exit with 2.
    for (const Case& c :
         {Case{{"--markup", "sample.xml"}, 1}, Case{{"--skin", SAMPLE_SKIN, "--bogus", "x"}, 1},
          Case{{"--skin", SAMPLE_SKIN, "--markup", "none.xml", "--out", out / "x.png"}, 2},
          Case{{"--skin", SAMPLE_SKIN, "--markup", "sample.xml", "--select", "language_combox=2",
                "--out", out / "x.png"},
               2}}) {  // the hidden item cannot be selected
        // Prints the last argument so a failing case can be told apart.
        EXPECT_EQ(c.code, runPreview(c.args)) << c.args.back();
    }
}

}  // namespace
