#pragma once

// Organisation and application names decide the per-user data folder of the session file.
inline constexpr const char *kOrganizationName = "Ardentide";
inline constexpr const char *kApplicationName = "Umbravox Media Player";
inline constexpr const char *kApplicationDisplayName = "Noctyr Player";
inline constexpr const char *kApplicationVersion = "1.1.6";

void applyAppIdentity();
