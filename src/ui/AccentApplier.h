#pragma once

// applyAccentTo() lives with the rest of the theme.
#include "ui/Theme.h"
