// `make web SITE=...`: the address reaches cmake as it was typed, never read
// by a shell or expanded by make, whatever it holds. cmake and emcmake are
// stand-ins here that write down the arguments they were given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/posix/pty_harness.h"

namespace bgz::pty {
namespace {

namespace fs = std::filesystem;

TEST(MakeWeb, TheSiteIsPassedAsTypedAndNothingInItRuns) {
    if (!fs::exists("/usr/bin/make") && !fs::exists("/bin/make")) GTEST_SKIP() << "no make";
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("bgz-make-" + std::to_string(rd()));
    fs::create_directories(dir / "bin");
    const fs::path args = dir / "args.txt", ran = dir / "ran";
    for (const char* tool : {"cmake", "emcmake"}) {
        std::ofstream script(dir / "bin" / tool);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << args.string() << "'\n";
        script.close();
        fs::permissions(dir / "bin" / tool, fs::perms::owner_all);
    }
    const std::string sites[] = {
        "https://x\"; touch " + ran.string() + "; echo \"",  // a shell's quotes
        "https://x/$(id -un)",  // a make variable's name
        "https://x/$(shell touch " + ran.string() + ")",  // make's shell function
        "https://x/`touch " + ran.string() + "`'$$",
    };
    for (const std::string& site : sites) {
        SCOPED_TRACE(site);
        fs::remove(args);
        Ran r = run_program({"/usr/bin/env", "make", "-s", "-C", BGZ_SOURCE_DIR, "web", "SITE=" + site,
                             "WEB_BUILD=" + (dir / "web").string(), "-o", "web/node_modules/.package-lock.json"},
                            {"PATH=" + (dir / "bin").string() + ":/usr/bin:/bin"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(args);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find("\n-DBGZ_SITE=" + site + "\n"), std::string::npos) << all.str();
        EXPECT_FALSE(fs::exists(ran));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bgz::pty
