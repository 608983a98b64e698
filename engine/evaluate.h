// Evaluation.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Evaluation. Terms are summed from White's point of view into the block's score_mg and
// score_eg, each side with its sign; EvaluatePosition returns the score for the side to move.

extern int32_t imbalance_table[9][9];
extern int32_t king_safety_table[16][16];
constexpr int kLazyEvalMargin = 125;
// Bound of every static value, below the mate scores.
constexpr int kEvaluationLimit = 30000;
constexpr int kKnightUndevelopedPenalty = 12;

int EvaluatePosition(search_block* tree, int ply, int wtm, int alpha, int beta);
void EvaluateMaterial(search_block* tree, int wtm);
void EvaluateQueens(search_block* tree, int side);
// Needs all_pawns and the pawn entry set up by a preceding evaluation.
void EvaluateKings(search_block* tree, int ply, int side);
void EvaluateDevelopment(search_block* tree, int ply, int side);
int WinChancesByMaterial(const search_block* tree, int side, int other);
int WinChancesRookPawn(const search_block* tree, int side, int other);
int OppositionTest(int adjust, int square_a, int square_b);
void BuildKingSafetyTable();

void EvaluatePawnStructure(search_block* tree, int side);
void EvaluatePassedPawns(search_block* tree, int side);
void EvaluatePawnRaces(search_block* tree, int wtm);

void EvaluateKnights(search_block* tree, int side);
void EvaluateBishops(search_block* tree, int side);
void EvaluateRooks(search_block* tree, int side);
void EvaluateMatingEdge(search_block* tree, int side);
