#pragma once

namespace velnor::testing {

// Fails the test during which the system's temporary folder (/tmp, and $TMPDIR when it names
// another) changed its mode or owner, and puts it back: a test keeps its files in a folder of its
// own below it, and nothing of the suite may close the machine's shared folder to its other users.
// Called once by each test program's main, after InitGoogleTest.
void guardTemporaryFolders();

}  // namespace velnor::testing
