// Compares a screen of terminal mode with what tmux shows for the same
// bytes: the text of every row, the cursor, and the rendition of every cell
// that tmux's capture shows (up to the last one that is not blank).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include <process/Screen.h>

#include "Tmux.h"

namespace tmuxtest {

// The screen Bytes leave in tmux at the size of Ours agrees with Ours as it
// is at the call (it is read before tmux is waited for); the failure lists
// each difference.
::testing::AssertionResult AgreesWithTmux(const cps::TScreenView& Ours, const std::string& Bytes);

}  // namespace tmuxtest
