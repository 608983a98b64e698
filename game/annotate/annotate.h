// Annotation of games.
#pragma once

#include "engine/host.h"

struct search_block;

// annotating, which the search reads, stands in engine/host.h.

int AnnotateCommand(search_block* tree);  // annotate, annotateh, annotatet
