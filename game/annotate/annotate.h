// Annotation of games: annotate, annotateh and annotatet replay the games of a PGN file, search
// the moves of one side (or both, or of a named player) and write the engine's lines beside the
// moves that fall short, as PGN (<file>.can), HTML (<file>.html) or LaTeX (<file>.tex).
#pragma once

#include <cstdio>

#include "engine/host.h"

struct search_block;
struct variation_record;

// annotating, which the search reads, stands in engine/host.h.

int AnnotateCommand(search_block* tree);  // annotate, annotateh, annotatet

// ---- Output of an annotation ---------------------------------------------------------------

// The three output forms.
enum annotation_kind { kAnnotatePgn, kAnnotateHtml, kAnnotateLatex };

// Writes text that came from outside (tag values, player names) so that it stands as plain text
// in the form: HTML with & < > " as entities, LaTeX with its special characters escaped, PGN as
// a tag value (with its own escapes of " and \).
void WriteAnnotationText(FILE* stream, const char* text, int kind);

// The document frame: the HTML head with the title (escaped) and the body's start, the LaTeX
// preamble, and the ends of both.
void WriteHtmlHead(const char* title, FILE* stream);
void WriteHtmlTail(FILE* stream);
void WriteLatexPreamble(FILE* stream);
void WriteLatexTail(FILE* stream);

// Board diagrams of block's position (ply 0) with wtm to move.
void WriteHtmlDiagram(const search_block* block, int wtm, FILE* stream);
void WriteLatexDiagram(const search_block* block, int wtm, FILE* stream);

// The moves of a line from block's position (ply 0, wtm to move), each " %s"; with
// move_numbers the line starts with the move number (" ..." after it for Black) and each later
// White move carries its number. The position is left as it was. One static buffer.
const char* LineMovesText(search_block* block, int wtm, const variation_record& line,
                          int move_numbers);
// The line as a comment shows it: with move numbers when display_mask has kDisplayMoveNumbers.
const char* VariationToText(search_block* block, int wtm, const variation_record& line);

// The evaluation symbol of a score from wtm's side: html "+-" .. "-+", latex "\wdecisive" ..
// "\bdecisive", otherwise the PGN NAG "$18" .. "$19".
const char* ScoreToSymbol(int score, int wtm, int html, int latex);
