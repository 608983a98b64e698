#!/usr/bin/env python3
"""Writes egtb/catalogue.def, the constant part of the tablebase catalogue.

Each row gets its name, its family (which index rule serves it), its flags and the number of
entries of each side to move. The entries are the index range of the row's rule (normal range
plus en-passant range) less the tail that only impossible positions reach; the tails are listed
below per family. Run from anywhere: python3 egtb/tools/gen_catalogue.py
"""
import math
import os

ROW_NAMES = """
    kpk knk kbk krk kqk
    kpkp knkp knkn kbkp kbkn kbkb krkp krkn krkb krkr kqkp kqkn kqkb kqkr kqkq
    kppk knpk knnk kbpk kbnk kbbk krpk krnk krbk krrk kqpk kqnk kqbk kqrk kqqk
    kppkp kppkn kppkb kppkr kppkq knpkp knpkn knpkb knpkr knpkq knnkp knnkn knnkb knnkr knnkq
    kbpkp kbpkn kbpkb kbpkr kbpkq kbnkp kbnkn kbnkb kbnkr kbnkq kbbkp kbbkn kbbkb kbbkr kbbkq
    krpkp krpkn krpkb krpkr krpkq krnkp krnkn krnkb krnkr krnkq krbkp krbkn krbkb krbkr krbkq
    krrkp krrkn krrkb krrkr krrkq kqpkp kqpkn kqpkb kqpkr kqpkq kqnkp kqnkn kqnkb kqnkr kqnkq
    kqbkp kqbkn kqbkb kqbkr kqbkq kqrkp kqrkn kqrkb kqrkr kqrkq kqqkp kqqkn kqqkb kqqkr kqqkq
    kpppk knppk knnpk knnnk kbppk kbnpk kbnnk kbbpk kbbnk kbbbk krppk krnpk krnnk krbpk krbnk
    krbbk krrpk krrnk krrbk krrrk kqppk kqnpk kqnnk kqbpk kqbnk kqbbk kqrpk kqrnk kqrbk kqrrk
    kqqpk kqqnk kqqbk kqqrk kqqqk
    knnknn kbnknn kbbknn kbbkbn kbbkbb krnknn krnkbb krbknn krbkbb krrknn krrkbn krrkbb krrkrn
    krrkrb krrkrr kqnknn kqnkbb kqnkrr kqbknn kqbkbb kqbkrr kqrknn kqrkbb kqrkrr kqqknn kqqkbn
    kqqkbb kqqkrn kqqkrb kqqkrr kqqkqn kqqkqb kqqkqr kqqkqq kbnkbn krnkrn krbkrb kqnkqn kqbkqb
    kqrkqr krnkbn krbkbn krbkrn kqnkbn kqnkrn kqnkrb kqbkbn kqbkrn kqbkrb kqbkqn kqrkbn kqrkrn
    kqrkrb kqrkqn kqrkqb
    kppkpp knpkpp knpknp knnkpp knnknp kbpkpp kbpknp kbpknn kbpkbp kbnkpp kbnknp kbnkbp kbbkpp
    kbbknp kbbkbp krpkpp krpknp krpknn krpkbp krpkbn krpkbb krpkrp krnkpp krnknp krnkbp krnkrp
    krbkpp krbknp krbkbp krbkrp krrkpp krrknp krrkbp krrkrp kqpkpp kqpknp kqpknn kqpkbp kqpkbn
    kqpkbb kqpkrp kqpkrn kqpkrb kqpkrr kqpkqp kqnkpp kqnknp kqnkbp kqnkrp kqnkqp kqbkpp kqbknp
    kqbkbp kqbkrp kqbkqp kqrkpp kqrknp kqrkbp kqrkrp kqrkqp kqqkpp kqqknp kqqkbp kqqkrp kqqkqp
    knnnkn kbnnkn kbbnkn kbbbkn krnnkn krbbkn krrnkn krrbkn krrrkn kqnnkn kqbbkn kqrrkn kqqnkn
    kqqbkn kqqrkn kqqqkn knnnkb kbnnkb kbbnkb kbbbkb krnnkb krbbkb krrnkb krrbkb krrrkb kqnnkb
    kqbbkb kqrrkb kqqnkb kqqbkb kqqrkb kqqqkb knnnkr kbnnkr kbbnkr kbbbkr krnnkr krbbkr krrnkr
    krrbkr krrrkr kqnnkr kqbbkr kqrrkr kqqnkr kqqbkr kqqrkr kqqqkr knnnkq kbnnkq kbbnkq kbbbkq
    krnnkq krbbkq krrnkq krrbkq krrrkq kqnnkq kqbbkq kqrrkq kqqnkq kqqbkq kqqrkq kqqqkq krbnkn
    kqbnkn kqrnkn kqrbkn krbnkb kqbnkb kqrnkb kqrbkb krbnkr kqbnkr kqrnkr kqrbkr krbnkq kqbnkq
    kqrnkq kqrbkq
    kpppkp knppkp knnpkp knnnkp kbppkp kbnpkp kbnnkp kbbpkp kbbnkp kbbbkp krppkp krnpkp krnnkp
    krbpkp krbnkp krbbkp krrpkp krrnkp krrbkp krrrkp kqppkp kqnpkp kqnnkp kqbpkp kqbnkp kqbbkp
    kqrpkp kqrnkp kqrbkp kqrrkp kqqpkp kqqnkp kqqbkp kqqrkp kqqqkp kpppkn knppkn knnpkn kbppkn
    kbnpkn kbbpkn krppkn krnpkn krbpkn krrpkn kqppkn kqnpkn kqbpkn kqrpkn kqqpkn kpppkb knppkb
    knnpkb kbppkb kbnpkb kbbpkb krppkb krnpkb krbpkb krrpkb kqppkb kqnpkb kqbpkb kqrpkb kqqpkb
    kpppkr knppkr knnpkr kbppkr kbnpkr kbbpkr krppkr krnpkr krbpkr krrpkr kqppkr kqnpkr kqbpkr
    kqrpkr kqqpkr kpppkq knppkq knnpkq kbppkq kbnpkq kbbpkq krppkq krnpkq krbpkq krrpkq kqppkq
    kqnpkq kqbpkq kqrpkq kqqpkq
"""

SYMMETRIC_ROWS = """
    knkn kbkb krkr kqkq knnknn kbbkbb krrkrr kqqkqq kbnkbn krnkrn krbkrb kqnkqn kqbkqb kqrkqr
    kppkpp knpknp kbpkbp krpkrp kqpkqp
"""

WIDE_ROWS = """
    krnknn krnkbb krbknn kqnkrr krnkbn kppkpp knpkpp knnkpp knnknp kbpkpp kbpknp kbpknn kbnkpp
    kbnknp kbbknp krpkpp krpknp krpknn krpkbp krpkbn krpkbb krnkpp krnknp krnkbp krbkpp krbknp
    krrkpp krrknp kqpkpp kqpkrb kqpkrr kqpkqp kqnkpp kqnkqp kqbkqp kqrkqp kpppkp knppkp kbppkp
    kbnpkp kbbpkp krppkp krnpkp krbpkp krrpkp kqppkp kqnpkp kqbpkp kbppkr kbnpkr kbbpkr kpppkq
    knppkq kbppkq kbnpkq kbbpkq krppkq krnpkq krbpkq krrpkq kqppkq kqnpkq kqbpkq kqrpkq
"""

SPLIT_ROWS = """
    krnkbn krbkbn kqnkrn kqnkrb kqbkrn kqbkrb knpkpp knpknp knnknp kbpkpp kbpknp kbpknn kbpkbp
    kbnkpp kbnknp kbnkbp kbbknp kbbkbp krpkpp krpknp krpknn krpkbp krpkbn krpkbb krpkrp krnkpp
    krnknp krnkbp krnkrp krbkpp krbknp krbkbp krbkrp krrknp krrkbp krrkrp kqpkpp kqpknp kqpknn
    kqpkbp kqpkbn kqpkbb kqpkrp kqpkrn kqpkrb kqpkrr kqpkqp kqnkpp kqnknp kqnkbp kqnkrp kqnkqp
    kqbkpp kqbknp kqbkbp kqbkrp kqbkqp kqrkpp kqrknp kqrkbp kqrkrp kqrkqp kqqknp kqqkbp kqqkrp
    kqqkqp kqbnkq knppkp knnpkp kbppkp kbnpkp kbnnkp kbbpkp kbbnkp krppkp krnpkp krnnkp krbpkp
    krbnkp krbbkp krrpkp krrnkp krrbkp kqppkp kqnpkp kqnnkp kqbpkp kqbnkp kqbbkp kqrpkp kqrnkp
    kqrbkp kqrrkp kqqpkp kqqnkp kqqbkp kqqrkp knppkn knnpkn kbppkn kbnpkn kbbpkn krppkn krnpkn
    krbpkn krrpkn kqppkn kqnpkn kqbpkn kqrpkn kqqpkn knppkb knnpkb kbppkb kbnpkb kbbpkb krppkb
    krnpkb krbpkb krrpkb kqppkb kqnpkb kqbpkb kqrpkb kqqpkb knppkr knnpkr kbppkr kbnpkr kbbpkr
    krppkr krnpkr krbpkr krrpkr kqppkr kqnpkr kqbpkr kqrpkr kqqpkr knppkq knnpkq kbppkq kbnpkq
    kbbpkq krppkq krnpkq krbpkq krrpkq kqppkq kqnpkq kqbpkq kqrpkq kqqpkq
"""

# Man types of the index tables: 0 pawn placed for the side not to move, 1 pawn, 2 knight,
# 3 bishop, 4 rook, 5 queen.
TYPE_OF = {'p': 1, 'n': 2, 'b': 3, 'r': 4, 'q': 5}


def men(letters):
    return sorted((TYPE_OF[c] for c in letters), reverse=True)


def allowed(t, king, sq):
    kf, kr = king % 8, king // 8
    f, r = sq % 8, sq // 8
    df, dr = abs(f - kf), abs(r - kr)
    if sq == king:
        return False
    if t <= 1:
        if sq < 8 or sq > 55:
            return False
        if t == 1 and ((sq + 7 == king and f != 0) or (sq + 9 == king and f != 7)):
            return False
        return True
    if t == 2:
        return (df, dr) not in ((1, 2), (2, 1))
    if t == 3:
        return not (df == 1 and dr == 1)
    if t == 4:
        return df + dr != 1
    return max(df, dr) != 1


COUNT = [[sum(allowed(t, k, s) for s in range(64)) for k in range(64)] for t in range(6)]


def king_pairs(pawns):
    pairs = []
    for f in range(64):
        for s in range(64):
            if max(abs(f % 8 - s % 8), abs(f // 8 - s // 8)) <= 1:
                continue
            if pawns:
                if f % 8 > 3:
                    continue
            else:
                ff, fr = f % 8, f // 8
                if not (ff <= 3 and fr <= ff):
                    continue
                if ff == fr and s % 8 < s // 8:
                    continue
            pairs.append((f, s))
    return pairs


PAIRS = {True: king_pairs(True), False: king_pairs(False)}
TOTALS = {}


def pair_total(types, pawns):
    """Number of placed numbers V of the placed types (descending) over all king pairs."""
    key = (tuple(types), pawns)
    if key not in TOTALS:
        total = 0
        for f, s in PAIRS[pawns]:
            combos = 1
            for t in set(types):
                r = COUNT[t][s] - (1 if allowed(t, s, f) else 0)
                combos *= math.comb(r, types.count(t))
            total += combos
        TOTALS[key] = total
    return TOTALS[key]


def arrangements(squares, groups):
    """Ways to put groups of like men (counts) on a number of squares."""
    total = 1
    for c in groups:
        total *= math.comb(squares, c)
        squares -= c
    return total


def groups_of(types):
    return [types.count(t) for t in sorted(set(types), reverse=True)]


def index_range(name, side):
    """Index range of one side of a row: normal range plus en-passant range."""
    white, black = name[1:].split('k')
    wm, bm = men(white), men(black)
    pawns = 1 in wm or 1 in bm
    stm, other = (wm, bm) if side == 0 else (bm, wm)
    s_pawns, o_pawns = stm.count(1), other.count(1)
    all_pawns = s_pawns + o_pawns
    if stm:
        placed = stm
        free_pawns, free_pieces = o_pawns, [t for t in other if t != 1]
    else:
        placed = [0] * o_pawns
        free_pawns, free_pieces = 0, [t for t in other if t != 1]
    total = pair_total(placed, pawns) if placed else len(PAIRS[pawns])
    placed_pieces = sum(1 for t in placed if t >= 2)
    r = arrangements(48 - s_pawns, [free_pawns] if free_pawns else [])
    r *= arrangements(64 - 2 - all_pawns - placed_pieces, groups_of(free_pieces))
    normal = total * r
    if s_pawns == 0 or o_pawns == 0:
        return normal
    s_pieces = [t for t in stm if t != 1]
    head = pair_total(s_pieces, True) if s_pieces else len(PAIRS[True])
    rest = arrangements(44, [c for c in (s_pawns - 1, o_pawns - 1) if c])
    rest *= arrangements(64 - 2 - all_pawns - 2 - len(s_pieces), groups_of(free_pieces))
    return normal + head * rest * 14


# Tails cut off by family rule: (name, side) -> entries.
TRIMMED = {}
# Three and four men, White to move: indices counted down from the range.
for n, less in [('krk', 6), ('kqk', 6), ('krkp', 96), ('kqkp', 96), ('kbnk', 1), ('krpk', 94),
                ('krrk', 339), ('kqpk', 94), ('kqrk', 366), ('kqqk', 333)]:
    TRIMMED[(n, 0)] = ('less', less)
# Two against one with pawns; two against two with pawns; three against one with pawns:
# (name, side, range, entries).
EXPLICIT = [
    ('kppkp', 0, 84219362, 84219361), ('kppkr', 1, 119211552, 119209296),
    ('kppkq', 1, 113039136, 113036880), ('kbnkp', 0, 290989632, 290989584),
    ('krpkp', 0, 226121904, 226121876), ('krrkp', 0, 145906848, 145901232),
    ('kqpkp', 0, 214481416, 214481388), ('kqrkp', 0, 281574144, 281568240),
    ('kqqkp', 0, 131175648, 131170128),
    ('kppkpp', 0, 1917741813, 1917741812), ('kppkpp', 1, 1917741813, 1917741812),
    ('kbnkpp', 0, 6838256352, 6838255224), ('kbnknp', 0, 17168388288, 17168385456),
    ('kbnkbp', 0, 17168388288, 17168385456), ('krpkpp', 0, 5231874888, 5231873656),
    ('krpkbn', 1, 17168388288, 17168385456), ('krnkrp', 1, 16919868960, 16919868906),
    ('krbkrp', 1, 16919868960, 16919868906), ('krrkpp', 0, 3428810928, 3428678952),
    ('krrkrp', 1, 8459934480, 8459934426), ('kqpkpp', 0, 4962534896, 4962533664),
    ('kqpkbn', 1, 17168388288, 17168385456), ('kqnkrp', 1, 16919868960, 16919868906),
    ('kqnkqp', 1, 16048887360, 16048887306), ('kqbkrp', 1, 16919868960, 16919868906),
    ('kqbkqp', 1, 16048887360, 16048887306), ('kqrkpp', 0, 6616992384, 6616853640),
    ('kqrknp', 0, 16612874496, 16612871664), ('kqrkbp', 0, 16612874496, 16612871664),
    ('kqrkrp', 0, 16612874496, 16612871664), ('kqrkrp', 1, 16919868960, 16919868906),
    ('kqrkqp', 0, 16612874496, 16612871664), ('kqrkqp', 1, 16048887360, 16048887306),
    ('kqqkpp', 0, 3082627728, 3082498008), ('kqqkrp', 1, 8459934480, 8459934426),
    ('kqqkqp', 1, 8024443680, 8024443626),
    ('kpppkp', 0, 1196695344, 1196695343), ('knppkp', 0, 4796630714, 4796630713),
    ('kbppkp', 0, 4969303176, 4969303175), ('kbnpkp', 0, 12979462318, 12979462304),
    ('kbnnkp', 0, 8146120512, 8146120416), ('kbbnkp', 0, 8441899200, 8441899104),
    ('krppkp', 0, 4930000072, 4929998839), ('krnnkp', 0, 8079921408, 8079921360),
    ('krbnkp', 0, 17036640000, 17036639904), ('krbbkp', 0, 8677177920, 8677177872),
    ('krrpkp', 0, 6504900876, 6504899238), ('krrrkp', 0, 2749444992, 2749283520),
    ('kqppkp', 0, 4677702804, 4677701571), ('kqnnkp', 0, 7670559744, 7670559696),
    ('kqbnkp', 0, 16170070848, 16170070752), ('kqbbkp', 0, 8234170560, 8234170512),
    ('kqrpkp', 0, 12557227128, 12557225406), ('kqrnkp', 0, 16038467136, 16038464256),
    ('kqrbkp', 0, 16617173760, 16617170832), ('kqrrkp', 0, 8101429056, 8101097520),
    ('kqqpkp', 0, 5851889972, 5851888362), ('kqqrkp', 0, 7681217472, 7680886080),
    ('kqqqkp', 0, 2343456000, 2343300048),
    ('kpppkr', 1, 1827910464, 1827875872), ('kpppkq', 1, 1733266752, 1733232160),
]
for black in 'nbrq':
    EXPLICIT.append(('kbnpk' + black, 0, 16186826174, 16186823401))
    EXPLICIT.append(('kqrpk' + black, 0, 15660233592, 15660230819))
# Three against none, White to move: (name, range, entries).
for n, rng, ent in [
        ('kbnpk', 274352986, 274352939), ('kbnnk', 43406296, 43406294),
        ('kbbnk', 44983620, 44983618), ('krppk', 105758668, 105758666),
        ('krnnk', 43056199, 43056198), ('krbnk', 90787360, 90787358),
        ('krbbk', 46242090, 46242089), ('krrpk', 137496696, 137491197),
        ('krrrk', 14654106, 14644690), ('kqppk', 100347222, 100347220),
        ('kqnnk', 40873647, 40873646), ('kqbnk', 86166719, 86166717),
        ('kqbbk', 43879680, 43879679), ('kqrpk', 265427688, 265421907),
        ('kqrnk', 85470663, 85470603), ('kqrbk', 88558020, 88557959),
        ('kqrrk', 43177698, 43157690), ('kqqpk', 123694264, 123688859),
        ('kqqrk', 40936806, 40916820), ('kqqqk', 12489057, 12479974)]:
    EXPLICIT.append((n, 0, rng, ent))
for n, side, rng, ent in EXPLICIT:
    TRIMMED[(n, side)] = ('exact', rng, ent)
# Pawnless sides whose placed pair is bishop and knight or queen and rook lose the highest
# placed number: the two pieces would share a square there.
PAIR_TAIL_SETS = ('bn', 'qr')
# Three against one without pawns, White to move: placed numbers lost per white set.
THREE_SET_TAIL = {'bnn': 2, 'bbn': 2, 'rnn': 1, 'rbb': 1, 'qnn': 1, 'qbb': 1, 'qrr': 2,
                  'qqr': 2, 'rbn': 2, 'qbn': 2, 'qrn': 60, 'qrb': 61}


def family(row, white, black):
    pawns = 'p' in white + black
    if row <= 35:
        return 'SMALL'
    if row <= 110:
        return 'TWO_ONE_PAWN' if pawns else 'TWO_ONE_NOPAWN'
    if row <= 145:
        return 'THREE_NONE_PAWN' if pawns else 'THREE_NONE_NOPAWN'
    if row <= 265:
        return 'TWO_TWO_PAWN' if pawns else 'TWO_TWO_NOPAWN'
    return 'THREE_ONE_PAWN' if pawns else 'THREE_ONE_NOPAWN'


def entries(name, side, fam):
    white, black = name[1:].split('k')
    rng = index_range(name, side)
    trim = TRIMMED.get((name, side))
    if trim:
        if trim[0] == 'less':
            return rng - trim[1]
        assert trim[1] == rng, (name, side, rng, trim)
        return trim[2]
    stm, other = (white, black) if side == 0 else (black, white)
    if fam in ('TWO_ONE_NOPAWN', 'TWO_TWO_NOPAWN') and stm in PAIR_TAIL_SETS:
        return rng - rng // pair_total(men(stm), False)
    if fam == 'THREE_ONE_NOPAWN' and side == 0:
        return rng - THREE_SET_TAIL.get(white, 0) * 59
    return rng


def main():
    rows = ROW_NAMES.split()
    symmetric = set(SYMMETRIC_ROWS.split())
    wide = set(WIDE_ROWS.split())
    split = set(SPLIT_ROWS.split())
    assert len(rows) == 440 == len(set(rows))
    assert symmetric | wide | split <= set(rows)
    out = ['// Generated by egtb/tools/gen_catalogue.py; do not edit by hand.',
           '// One line per catalogue row, in row order: EGTB_ROW_<family>(row, name, flags,',
           '// entries with White to move, entries with Black to move). An includer defines the',
           '// family macros it needs, or EGTB_ROW for every family it does not define.']
    families = []
    for row, name in enumerate(rows, 1):
        white, black = name[1:].split('k')
        fam = family(row, white, black)
        if fam not in families:
            families.append(fam)
        flags = [f for f, s in (('EGTB_SYMMETRIC', symmetric), ('EGTB_16BIT', wide),
                                ('EGTB_SPLIT', split)) if name in s]
        e = [entries(name, side, fam) for side in (0, 1)]
        if name in symmetric:
            e[1] = e[0]
        out.append('EGTB_ROW_%s(%d, %s, %s, %dULL, %dULL)' %
                   (fam, row, name, ' | '.join(flags) or '0', e[0], e[1]))
    head = []
    for fam in families:
        macro = 'EGTB_ROW_' + fam
        head += ['#ifndef ' + macro, '#ifdef EGTB_ROW', '#define %s EGTB_ROW' % macro, '#else',
                 '#define %s(row, name, flags, entries_wtm, entries_btm)' % macro, '#endif',
                 '#endif']
    tail = ['#undef EGTB_ROW_' + fam for fam in families]
    text = '\n'.join(out[:4] + head + out[4:] + tail) + '\n'
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'catalogue.def')
    with open(path, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
