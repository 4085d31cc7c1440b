// The pseudo-terminal runner lives with the rest of the test support.
#pragma once

#include "support/pty_session.h"
