// Annotation of games.
#pragma once

struct search_block;

extern int annotating;  // the annotate command runs

int AnnotateCommand(search_block* tree);  // annotate, annotateh, annotatet
