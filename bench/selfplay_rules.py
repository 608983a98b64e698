"""The rules of chess as the self-play runner referees them: positions from FEN, legal moves,
moves read from SAN or coordinate text and written as SAN, and the end of a game (mate,
stalemate, repetition, the fifty-move rule, insufficient material).

Squares are 0 (a1) to 63 (h8); a move is a tuple (from, to, promotion) with the promotion one of
"qrbn" or "". Pieces are FEN letters, upper case White, lower case Black, "." an empty square.
Written for clarity, not speed: a game needs a few thousand positions at most."""
import re


KNIGHT_STEPS = ((1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2))
KING_STEPS = ((1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1))
ROOK_RAYS = ((1, 0), (-1, 0), (0, 1), (0, -1))
BISHOP_RAYS = ((1, 1), (1, -1), (-1, 1), (-1, -1))
SAN_PARTS = re.compile(r"([KQRBN])?([a-h])?([1-8])?x?([a-h][1-8])(?:=?([QRBNqrbn]))?")
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def square_name(sq):
    return "abcdefgh"[sq % 8] + str(sq // 8 + 1)


def square_of(name):
    if len(name) != 2 or name[0] not in "abcdefgh" or name[1] not in "12345678":
        raise ValueError("bad square %r" % name)
    return "abcdefgh".index(name[0]) + 8 * (int(name[1]) - 1)


def step(sq, df, dr):
    """The square df files and dr ranks away, or -1 off the board."""
    f, r = sq % 8 + df, sq // 8 + dr
    return f + 8 * r if 0 <= f < 8 and 0 <= r < 8 else -1


def colour_of(piece):
    return "w" if piece.isupper() else "b"


class Position:
    __slots__ = ("board", "side", "castling", "ep", "halfmove", "fullmove")

    def __init__(self, fen=START_FEN):
        fields = fen.split()
        if len(fields) < 4:
            raise ValueError("FEN needs at least four fields: %r" % fen)
        rows = fields[0].split("/")
        if len(rows) != 8:
            raise ValueError("FEN board needs eight ranks: %r" % fen)
        self.board = ["."] * 64
        for i, row in enumerate(rows):
            rank, f = 7 - i, 0
            for c in row:
                if c.isdigit():
                    f += int(c)
                elif c in "PNBRQKpnbrqk":
                    if f > 7:
                        raise ValueError("FEN rank too long: %r" % fen)
                    self.board[f + 8 * rank] = c
                    f += 1
                else:
                    raise ValueError("bad FEN piece %r" % c)
            if f != 8:
                raise ValueError("FEN rank of the wrong length: %r" % fen)
        if fields[1] not in ("w", "b"):
            raise ValueError("bad side to move %r" % fields[1])
        self.side = fields[1]
        self.castling = "" if fields[2] == "-" else "".join(c for c in "KQkq" if c in fields[2])
        self.ep = None if fields[3] == "-" else square_of(fields[3])
        self.halfmove = int(fields[4]) if len(fields) > 4 else 0
        self.fullmove = int(fields[5]) if len(fields) > 5 else 1
        if self.board.count("K") != 1 or self.board.count("k") != 1:
            raise ValueError("each side needs one king: %r" % fen)

    def copy(self):
        p = Position.__new__(Position)
        p.board = self.board[:]
        p.side, p.castling, p.ep = self.side, self.castling, self.ep
        p.halfmove, p.fullmove = self.halfmove, self.fullmove
        return p

    def fen(self):
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for f in range(8):
                c = self.board[f + 8 * rank]
                if c == ".":
                    empty += 1
                    continue
                if empty:
                    row += str(empty)
                    empty = 0
                row += c
            rows.append(row + (str(empty) if empty else ""))
        ep = square_name(self.ep) if self.ep is not None else "-"
        return "%s %s %s %s %d %d" % ("/".join(rows), self.side, self.castling or "-", ep,
                                      self.halfmove, self.fullmove)

    # -- attacks and moves ------------------------------------------------------------------

    def attacked(self, sq, by):
        """Whether side `by` attacks square sq."""
        b = self.board
        pawn, knight, king = ("P", "N", "K") if by == "w" else ("p", "n", "k")
        rook_like = "RQ" if by == "w" else "rq"
        bishop_like = "BQ" if by == "w" else "bq"
        back = -1 if by == "w" else 1  # a pawn attacks from one rank behind, seen from sq
        for df in (-1, 1):
            s = step(sq, df, back)
            if s >= 0 and b[s] == pawn:
                return True
        for df, dr in KNIGHT_STEPS:
            s = step(sq, df, dr)
            if s >= 0 and b[s] == knight:
                return True
        for df, dr in KING_STEPS:
            s = step(sq, df, dr)
            if s >= 0 and b[s] == king:
                return True
        for rays, sliders in ((ROOK_RAYS, rook_like), (BISHOP_RAYS, bishop_like)):
            for df, dr in rays:
                s = step(sq, df, dr)
                while s >= 0:
                    if b[s] != ".":
                        if b[s] in sliders:
                            return True
                        break
                    s = step(s, df, dr)
        return False

    def king_square(self, side):
        return self.board.index("K" if side == "w" else "k")

    def in_check(self, side=None):
        side = side or self.side
        return self.attacked(self.king_square(side), "b" if side == "w" else "w")

    def pseudo_moves(self):
        b, side = self.board, self.side
        enemy = "b" if side == "w" else "w"
        moves = []
        for sq in range(64):
            piece = b[sq]
            if piece == "." or colour_of(piece) != side:
                continue
            kind = piece.upper()
            if kind == "P":
                forward = 1 if side == "w" else -1
                start_rank, last_rank = (1, 7) if side == "w" else (6, 0)
                targets = []
                one = step(sq, 0, forward)
                if one >= 0 and b[one] == ".":
                    targets.append(one)
                    two = step(one, 0, forward)
                    if sq // 8 == start_rank and b[two] == ".":
                        targets.append(two)
                for df in (-1, 1):
                    s = step(sq, df, forward)
                    if s >= 0 and ((b[s] != "." and colour_of(b[s]) == enemy) or s == self.ep):
                        targets.append(s)
                for s in targets:
                    if s // 8 == last_rank:
                        moves.extend((sq, s, p) for p in "qrbn")
                    else:
                        moves.append((sq, s, ""))
            elif kind in "NK":
                for df, dr in (KNIGHT_STEPS if kind == "N" else KING_STEPS):
                    s = step(sq, df, dr)
                    if s >= 0 and (b[s] == "." or colour_of(b[s]) == enemy):
                        moves.append((sq, s, ""))
            else:
                rays = {"R": ROOK_RAYS, "B": BISHOP_RAYS, "Q": ROOK_RAYS + BISHOP_RAYS}[kind]
                for df, dr in rays:
                    s = step(sq, df, dr)
                    while s >= 0:
                        if b[s] == ".":
                            moves.append((sq, s, ""))
                        else:
                            if colour_of(b[s]) == enemy:
                                moves.append((sq, s, ""))
                            break
                        s = step(s, df, dr)
        # Castling: the rights, empty squares between, and no attacked square on the king's way.
        home = 4 if side == "w" else 60
        king = "K" if side == "w" else "k"
        if b[home] == king and not self.attacked(home, enemy):
            for right, rook_sq, between, path in (("K", 7, (5, 6), (5, 6)),
                                                  ("Q", 0, (1, 2, 3), (3, 2))):
                if side == "b":
                    right, rook_sq = right.lower(), rook_sq + 56
                    between, path = tuple(s + 56 for s in between), tuple(s + 56 for s in path)
                if (right in self.castling and b[rook_sq] == ("R" if side == "w" else "r")
                        and all(b[s] == "." for s in between)
                        and not any(self.attacked(s, enemy) for s in path)):
                    moves.append((home, path[1], ""))
        return moves

    def play(self, move):
        """The position after the move (assumed pseudo-legal)."""
        frm, to, promo = move
        p = self.copy()
        b = p.board
        piece, captured = b[frm], b[to]
        kind = piece.upper()
        b[to], b[frm] = piece, "."
        if kind == "P":
            if to == self.ep:
                b[to + (-8 if self.side == "w" else 8)] = "."
                captured = "p"
            if promo:
                b[to] = promo.upper() if self.side == "w" else promo
        if kind == "K" and abs(to - frm) == 2:
            rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
            b[rook_to], b[rook_from] = b[rook_from], "."
        lost = {0: "Q", 7: "K", 4: "KQ", 56: "q", 63: "k", 60: "kq"}
        p.castling = "".join(c for c in p.castling
                             if c not in lost.get(frm, "") and c not in lost.get(to, ""))
        p.ep = (frm + to) // 2 if kind == "P" and abs(to - frm) == 16 else None
        p.halfmove = 0 if kind == "P" or captured != "." else self.halfmove + 1
        if self.side == "b":
            p.fullmove += 1
        p.side = "b" if self.side == "w" else "w"
        return p

    def legal_moves(self):
        side = self.side
        return [m for m in self.pseudo_moves() if not self.play(m).in_check(side)]

    # -- move text ---------------------------------------------------------------------------

    def san(self, move, legal=None):
        frm, to, promo = move
        kind = self.board[frm].upper()
        if kind == "K" and abs(to - frm) == 2:
            text = "O-O" if to > frm else "O-O-O"
        else:
            capture = self.board[to] != "." or (kind == "P" and to == self.ep)
            if kind == "P":
                text = (square_name(frm)[0] + "x" if capture else "") + square_name(to)
                if promo:
                    text += "=" + promo.upper()
            else:
                rivals = [m for m in (legal if legal is not None else self.legal_moves())
                          if m[1] == to and m[0] != frm and self.board[m[0]] == self.board[frm]]
                hint = ""
                if rivals:
                    if all(m[0] % 8 != frm % 8 for m in rivals):
                        hint = square_name(frm)[0]
                    elif all(m[0] // 8 != frm // 8 for m in rivals):
                        hint = square_name(frm)[1]
                    else:
                        hint = square_name(frm)
                text = kind + hint + ("x" if capture else "") + square_name(to)
        after = self.play(move)
        if after.in_check():
            text += "#" if not after.legal_moves() else "+"
        return text

    def coordinate(self, move):
        return square_name(move[0]) + square_name(move[1]) + move[2]

    def parse(self, text):
        """The legal move the text names (SAN or coordinate form), or None. SAN is read by its
        parts, so a needless disambiguation or a missing check mark is no obstacle; a text that
        fits two legal moves names none."""
        legal = self.legal_moves()
        word = text.strip().rstrip("+#!?")
        for m in legal:
            if word == self.coordinate(m):
                return m
        if word in ("O-O", "0-0", "O-O-O", "0-0-0"):
            long_side = len(word) == 5
            for m in legal:
                if self.board[m[0]].upper() == "K" and abs(m[1] - m[0]) == 2 \
                        and (m[1] < m[0]) == long_side:
                    return m
            return None
        found = SAN_PARTS.fullmatch(word)
        if not found:
            return None
        kind, from_file, from_rank, to, promo = found.groups()
        kind = kind or "P"
        to = square_of(to)
        promo = (promo or "").lower()
        fits = [m for m in legal
                if self.board[m[0]].upper() == kind and m[1] == to and m[2] == promo
                and (not from_file or square_name(m[0])[0] == from_file)
                and (not from_rank or square_name(m[0])[1] == from_rank)]
        return fits[0] if len(fits) == 1 else None

    # -- the end of a game -------------------------------------------------------------------

    def repetition_key(self):
        """What makes two positions the same for the repetition rule: the pieces, the side to
        move, the castling rights, and the en-passant square only when a capture there is
        legal."""
        ep = None
        if self.ep is not None:
            pawn = "P" if self.side == "w" else "p"
            if any(self.board[m[0]] == pawn and m[1] == self.ep for m in self.legal_moves()):
                ep = self.ep
        return ("".join(self.board), self.side, self.castling, ep)

    def insufficient_material(self):
        """Neither side can ever mate: bare kings, a lone minor piece, or bishops only, all
        on squares of one colour."""
        pieces = [(sq, c) for sq, c in enumerate(self.board) if c not in ".Kk"]
        if any(c.upper() in "PRQ" for _, c in pieces):
            return False
        if len(pieces) <= 1:
            return True
        if all(c.upper() == "B" for _, c in pieces):
            return len({(sq % 8 + sq // 8) % 2 for sq, _ in pieces}) == 1
        return False


def game_end(position, history):
    """(result, reason) when the game is over in `position`, else None. history holds the
    repetition keys of the positions before it since the last capture or pawn move (or all of
    them); the current position is not in it."""
    if not position.legal_moves():
        if position.in_check():
            return ("0-1", "Black mates") if position.side == "w" else ("1-0", "White mates")
        return ("1/2-1/2", "Stalemate")
    if position.insufficient_material():
        return ("1/2-1/2", "Insufficient material")
    if position.halfmove >= 100:
        return ("1/2-1/2", "Fifty move rule")
    if history.count(position.repetition_key()) >= 2:
        return ("1/2-1/2", "3-fold repetition")
    return None


def perft(position, depth):
    """The number of legal move paths of the given length."""
    if depth == 0:
        return 1
    moves = position.legal_moves()
    if depth == 1:
        return len(moves)
    return sum(perft(position.play(m), depth - 1) for m in moves)
