/*
 * Anchors the abstract interface's virtual destructor in one object file.
 */
#include "app/model/sources/SourceProjectContext.h"

SourceProjectContext::~SourceProjectContext() = default;
