#pragma once

#include <QtGlobal>

/// Marks what a plug-in shows to the outside; everything else in it is hidden.
#define QB_EXPORT Q_DECL_EXPORT
