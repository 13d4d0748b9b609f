/*
 * Anchors the interface's destructor and registers MediaStatus during static initialisation.
 */
#include "playback/IMediaBackend.h"

IMediaBackend::~IMediaBackend() = default;

namespace {
const int kMediaStatusTypeId = qRegisterMetaType<MediaStatus>("MediaStatus");
}
