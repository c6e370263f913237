/*
 * Checks where program files and machine state go: root gets fixed system folders, other users get
 * folders under their home or the XDG variables, and two product variables override both for
 * everyone. Each test sets or removes the variables it depends on through scoped objects, so the
 * runner's own environment cannot change the result.
 */
#include "platform/KnownFolders.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

using testing_support::ScopedEnv;

// Unsets a variable for the lifetime of the object.
struct Unset {
    // The ScopedEnv member is constructed before the constructor body runs, so unsetenv acts after
    // it and the variable ends up absent, not merely empty.
    explicit Unset(const char* name) : saved(name, "") { ::unsetenv(name); }
    ScopedEnv saved;
};

TEST(KnownFoldersTest, AUserInstallsIntoItsOwnFoldersAndRootForTheMachine) {
    const struct {
        bool root;
        const char* dataHome;   // "" unset
        const char* stateHome;  // "" unset
        const char* programs;
        const char* state;
    } cases[] = {
        {true, "", "", "/opt", "/var/lib/brackwell"},
        {true, "/x/data", "/x/state", "/opt", "/var/lib/brackwell"},
        {false, "", "", "/home/ann/.local/share", "/home/ann/.local/state/brackwell"},
        {false, "/x/data", "/x/state", "/x/data", "/x/state/brackwell"},
    };
    // HOME is pinned so the non-root expectations can be fixed strings, and the two overrides are
    // removed so the root and XDG rules decide.
    ScopedEnv home("HOME", "/home/ann");
    Unset programsMoved("COPPERLEAF_PROGRAM_FILES");
    Unset stateMoved("COPPERLEAF_STATE_DIR");
    for (const auto& c : cases) {
        // New Unset objects in each round, so a variable set for one case is gone before the next.
        Unset data("XDG_DATA_HOME");
        Unset state("XDG_STATE_HOME");
        if (*c.dataHome)
            ::setenv("XDG_DATA_HOME", c.dataHome, 1);
        if (*c.stateHome)
            ::setenv("XDG_STATE_HOME", c.stateHome, 1);
        // Root ignores the XDG variables; for other users the data folder is used as given, while
        // the state folder gets a subfolder appended.
        EXPECT_EQ(c.programs, platform::programFilesFolder(c.root)) << c.root << c.dataHome;
        EXPECT_EQ(c.state, platform::machineStateFolder(c.root)) << c.root << c.stateHome;
    }
}

// Even with XDG_DATA_HOME set, both overrides win for root and non-root alike.
TEST(KnownFoldersTest, TheEnvironmentOverridesComeFirstForEveryone) {
    ScopedEnv programs("COPPERLEAF_PROGRAM_FILES", "/moved/programs");
    ScopedEnv state("COPPERLEAF_STATE_DIR", "/moved/state");
    ScopedEnv data("XDG_DATA_HOME", "/x/data");
    for (bool root : {true, false}) {
        EXPECT_EQ("/moved/programs", platform::programFilesFolder(root));
        EXPECT_EQ("/moved/state", platform::machineStateFolder(root));
    }
}

// The overloads that take no argument must choose the same folders as passing runsAsRoot()
// explicitly.
TEST(KnownFoldersTest, TheProcessUsesItsOwnKindOfUser) {
    Unset programsMoved("COPPERLEAF_PROGRAM_FILES");
    Unset stateMoved("COPPERLEAF_STATE_DIR");
    const bool root = platform::runsAsRoot();
    EXPECT_EQ(platform::programFilesFolder(root), platform::programFilesFolder());
    EXPECT_EQ(platform::machineStateFolder(root), platform::machineStateFolder());
}

}  // namespace
