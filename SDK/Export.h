#pragma once

#include <QtGlobal>

/// Marks what a plug-in shows to the outside; everything else in it is hidden. The host's exceptions and interfaces
/// carry it as well, so that a plug-in built with hidden symbols still catches what the host throws and still finds
/// the host's interfaces with dynamic_cast: their type information must be the same on both sides.
#define QB_EXPORT Q_DECL_EXPORT
