// Type 2 charstrings: numbers and operators in one byte stream, run on an argument stack.
//   32-246          a number, b0 - 139
//   247-250 b1      (b0 - 247) * 256 + b1 + 108
//   251-254 b1      -(b0 - 251) * 256 - b1 - 108
//   28 b1 b2        a 16-bit signed number
//   255 b1-b4       a 16.16 signed fixed number
//   0-31            operators; 12 is followed by a second byte (the escaped operators)
// The first operator that clears the stack (a stem, a mask, a moveto or endchar) may take the
// advance width as an extra first argument. hintmask and cntrmask are followed by one mask bit
// per stem hint declared, in whole bytes; arguments left before them declare vstems.
#include "ttf/charstring.h"

#include <cmath>

namespace orvale {

namespace {

constexpr unsigned kHstem = 1;
constexpr unsigned kVstem = 3;
constexpr unsigned kVmoveto = 4;
constexpr unsigned kRlineto = 5;
constexpr unsigned kHlineto = 6;
constexpr unsigned kVlineto = 7;
constexpr unsigned kRrcurveto = 8;
constexpr unsigned kCallsubr = 10;
constexpr unsigned kReturn = 11;
constexpr unsigned kEscape = 12;
constexpr unsigned kEndchar = 14;
constexpr unsigned kHstemhm = 18;
constexpr unsigned kHintmask = 19;
constexpr unsigned kCntrmask = 20;
constexpr unsigned kRmoveto = 21;
constexpr unsigned kHmoveto = 22;
constexpr unsigned kVstemhm = 23;
constexpr unsigned kRcurveline = 24;
constexpr unsigned kRlinecurve = 25;
constexpr unsigned kVvcurveto = 26;
constexpr unsigned kHhcurveto = 27;
constexpr unsigned kShortInteger = 28;
constexpr unsigned kCallgsubr = 29;
constexpr unsigned kVhcurveto = 30;
constexpr unsigned kHvcurveto = 31;
constexpr unsigned kFixedNumber = 255;

// The second byte of the escaped operators.
constexpr unsigned kDotsection = 0;  // obsolete, does nothing
constexpr unsigned kAnd = 3;
constexpr unsigned kOr = 4;
constexpr unsigned kNot = 5;
constexpr unsigned kAbs = 9;
constexpr unsigned kAdd = 10;
constexpr unsigned kSub = 11;
constexpr unsigned kDiv = 12;
constexpr unsigned kNeg = 14;
constexpr unsigned kEq = 15;
constexpr unsigned kDrop = 18;
constexpr unsigned kPut = 20;
constexpr unsigned kGet = 21;
constexpr unsigned kIfelse = 22;
constexpr unsigned kRandom = 23;
constexpr unsigned kMul = 24;
constexpr unsigned kSqrt = 26;
constexpr unsigned kDup = 27;
constexpr unsigned kExch = 28;
constexpr unsigned kIndex = 29;
constexpr unsigned kRoll = 30;
constexpr unsigned kHflex = 34;
constexpr unsigned kFlex = 35;
constexpr unsigned kHflex1 = 36;
constexpr unsigned kFlex1 = 37;

// The value random gives: any number in (0, 1] will do, and a fixed one keeps bounds stable.
constexpr double kRandomValue = 0.5;

// When the input buffer cannot hold a whole charstring at once, it is read in pieces of this
// size; no token is longer (a fixed number takes 5 bytes, and mask bytes are read one by one).
constexpr std::uint32_t kWindowPiece = 64;

// A charstring being run: the glyph's own at level 0, a subroutine below it.
struct Frame {
  std::uint32_t position;  // table offset of the next byte
  std::uint32_t end;       // table offset after the last byte
};

struct Machine {
  const CharstringProgram* program;
  const CffMatrix* toUnits;
  CharstringRun* run;
  double stack[kCharstringStackLimit];
  int top;  // the number of arguments on the stack
  double transient[kCharstringTransientSize];
  Frame frames[kCharstringSubrDepth + 1];
  int depth;  // the frame being run
  // Table bytes [windowStart, windowEnd) at window, in the input's buffer; stale after any other
  // read of the input.
  const unsigned char* window;
  std::uint32_t windowStart;
  std::uint32_t windowEnd;
  int stems;
  bool widthDone;
  double x, y;  // the current point, in charstring units
};

void dropWindow(Machine& m) {
  m.window = nullptr;
  m.windowStart = 0;
  m.windowEnd = 0;
}

bool fetchWindow(Machine& m) {
  const Frame& frame = m.frames[m.depth];
  std::uint32_t count = frame.end - frame.position;
  const unsigned char* at = m.program->table.span(frame.position, count);
  if (at == nullptr && count > kWindowPiece) {
    count = kWindowPiece;
    at = m.program->table.span(frame.position, count);
  }
  if (at == nullptr) return false;
  m.window = at;
  m.windowStart = frame.position;
  m.windowEnd = frame.position + count;
  return true;
}

// The next byte of the current frame; false at its end or when it cannot be read.
bool nextByte(Machine& m, unsigned& byte) {
  Frame& frame = m.frames[m.depth];
  if (frame.position >= frame.end) return false;
  if (frame.position < m.windowStart || frame.position >= m.windowEnd) {
    if (!fetchWindow(m)) return false;
  }
  byte = m.window[frame.position - m.windowStart];
  ++frame.position;
  return true;
}

CffStatus readNumber(Machine& m, unsigned b0, double& value) {
  unsigned b1 = 0;
  if (b0 >= 32 && b0 <= 246) {
    value = static_cast<int>(b0) - 139;
    return CffStatus::ok;
  }
  if (!nextByte(m, b1)) return CffStatus::truncated;
  if (b0 >= 247 && b0 <= 250) {
    value = (static_cast<int>(b0) - 247) * 256 + static_cast<int>(b1) + 108;
    return CffStatus::ok;
  }
  if (b0 >= 251 && b0 <= 254) {
    value = -(static_cast<int>(b0) - 251) * 256 - static_cast<int>(b1) - 108;
    return CffStatus::ok;
  }
  unsigned b2 = 0;
  if (!nextByte(m, b2)) return CffStatus::truncated;
  if (b0 == kShortInteger) {
    value = static_cast<std::int16_t>((b1 << 8) | b2);
    return CffStatus::ok;
  }
  unsigned b3 = 0;
  unsigned b4 = 0;
  if (!nextByte(m, b3) || !nextByte(m, b4)) return CffStatus::truncated;
  const std::uint32_t bits = (b1 << 24) | (b2 << 16) | (b3 << 8) | b4;
  value = static_cast<std::int32_t>(bits) / 65536.0;
  return CffStatus::ok;
}

CffStatus push(Machine& m, double value) {
  if (m.top >= kCharstringStackLimit) return CffStatus::stackOverflow;
  m.stack[m.top++] = value;
  return CffStatus::ok;
}

// --- drawing ------------------------------------------------------------------------------------

void include(CharstringBox& box, double x, double y) {
  if (!box.drawn) {
    box = CharstringBox{true, x, y, x, y};
    return;
  }
  if (x < box.xMin) box.xMin = x;
  if (x > box.xMax) box.xMax = x;
  if (y < box.yMin) box.yMin = y;
  if (y > box.yMax) box.yMax = y;
}

struct Point {
  double x, y;
};

Point mapped(const CffMatrix& matrix, double x, double y) {
  return Point{matrix.a * x + matrix.c * y + matrix.e, matrix.b * x + matrix.d * y + matrix.f};
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Widens [low, high] to the curve's extremes on one axis between its ends: where the derivative
// 3 (a t^2 + b t + c) is zero for t in (0, 1). Nothing to do when the control values lie between
// the end values.
void widenToExtremes(double p0, double p1, double p2, double p3, double& low, double& high) {
  const double lowEnd = p0 < p3 ? p0 : p3;
  const double highEnd = p0 < p3 ? p3 : p0;
  if (p1 >= lowEnd && p1 <= highEnd && p2 >= lowEnd && p2 <= highEnd) return;
  const double a = p3 - 3 * p2 + 3 * p1 - p0;
  const double b = 2 * (p2 - 2 * p1 + p0);
  const double c = p1 - p0;
  double roots[2];
  int rootCount = 0;
  if (a == 0) {
    if (b != 0) roots[rootCount++] = -c / b;
  } else {
    const double discriminant = b * b - 4 * a * c;
    if (discriminant >= 0) {
      // The form that loses no precision when a is small against b.
      const double root = std::sqrt(discriminant);
      const double q = -0.5 * (b < 0 ? b - root : b + root);
      roots[rootCount++] = q / a;
      if (q != 0) roots[rootCount++] = c / q;
    }
  }
  for (int i = 0; i < rootCount; ++i) {
    const double t = roots[i];
    if (!(t > 0 && t < 1)) continue;
    const double value = cubicAt(p0, p1, p2, p3, t);
    if (value < low) low = value;
    if (value > high) high = value;
  }
}

void lineTo(Machine& m, double dx, double dy) {
  const Point from = mapped(*m.toUnits, m.x, m.y);
  m.x += dx;
  m.y += dy;
  const Point to = mapped(*m.toUnits, m.x, m.y);
  include(m.run->box, from.x, from.y);
  include(m.run->box, to.x, to.y);
}

void curveTo(Machine& m, double dxa, double dya, double dxb, double dyb, double dxc, double dyc) {
  const Point p0 = mapped(*m.toUnits, m.x, m.y);
  const double x1 = m.x + dxa;
  const double y1 = m.y + dya;
  const double x2 = x1 + dxb;
  const double y2 = y1 + dyb;
  m.x = x2 + dxc;
  m.y = y2 + dyc;
  const Point p1 = mapped(*m.toUnits, x1, y1);
  const Point p2 = mapped(*m.toUnits, x2, y2);
  const Point p3 = mapped(*m.toUnits, m.x, m.y);
  CharstringBox& box = m.run->box;
  include(box, p0.x, p0.y);
  include(box, p3.x, p3.y);
  widenToExtremes(p0.x, p1.x, p2.x, p3.x, box.xMin, box.xMax);
  widenToExtremes(p0.y, p1.y, p2.y, p3.y, box.yMin, box.yMax);
}

// --- operators ----------------------------------------------------------------------------------

// Called by each operator that clears the stack: the first of them may take the width as an
// extra first argument. Returns where its own arguments start (0, or 1 past the width).
int takeWidth(Machine& m, bool extra) {
  if (m.widthDone) return 0;
  m.widthDone = true;
  if (extra && m.top > 0) {
    m.run->width = m.program->nominalWidthX + m.stack[0];
    return 1;
  }
  m.run->width = m.program->defaultWidthX;
  return 0;
}

CffStatus addStems(Machine& m, int first) {
  const int count = m.top - first;
  if (count % 2 != 0) return CffStatus::argumentCount;
  m.stems += count / 2;
  if (m.stems > kCharstringStemLimit) return CffStatus::stemLimit;
  return CffStatus::ok;
}

CffStatus stemOperator(Machine& m) {
  const int first = takeWidth(m, m.top % 2 != 0);
  const CffStatus status = addStems(m, first);
  m.top = 0;
  return status;
}

// hintmask and cntrmask: arguments still on the stack declare vstems; then the mask bytes.
CffStatus maskOperator(Machine& m) {
  const int first = takeWidth(m, m.top % 2 != 0);
  const CffStatus status = addStems(m, first);
  m.top = 0;
  if (status != CffStatus::ok) return status;
  const int maskBytes = (m.stems + 7) / 8;
  for (int i = 0; i < maskBytes; ++i) {
    unsigned mask = 0;
    if (!nextByte(m, mask)) return CffStatus::truncated;
  }
  return CffStatus::ok;
}

CffStatus moveOperator(Machine& m, unsigned op) {
  const int needed = op == kRmoveto ? 2 : 1;
  const int first = takeWidth(m, m.top > needed);
  const double* s = m.stack + first;
  if (m.top - first != needed) return CffStatus::argumentCount;
  if (op == kRmoveto) {
    m.x += s[0];
    m.y += s[1];
  } else if (op == kHmoveto) {
    m.x += s[0];
  } else {
    m.y += s[0];
  }
  m.top = 0;
  return CffStatus::ok;
}

// hlineto and vlineto: lines alternately horizontal and vertical.
void alternatingLines(Machine& m, bool horizontal) {
  for (int i = 0; i < m.top; ++i) {
    if (horizontal) {
      lineTo(m, m.stack[i], 0);
    } else {
      lineTo(m, 0, m.stack[i]);
    }
    horizontal = !horizontal;
  }
}

// hvcurveto and vhcurveto: curves of four arguments each whose first tangent is alternately
// horizontal and vertical (the last one then the other way); a fifth last argument gives the
// last curve's final motion along the other axis.
void alternatingCurves(Machine& m, bool horizontal) {
  const double* s = m.stack;
  const int n = m.top;
  for (int i = 0; i + 4 <= n; i += 4) {
    const double last = i + 5 == n ? s[i + 4] : 0;
    if (horizontal) {
      curveTo(m, s[i], 0, s[i + 1], s[i + 2], last, s[i + 3]);
    } else {
      curveTo(m, 0, s[i], s[i + 1], s[i + 2], s[i + 3], last);
    }
    horizontal = !horizontal;
  }
}

CffStatus pathOperator(Machine& m, unsigned op) {
  const double* s = m.stack;
  const int n = m.top;
  switch (op) {
    case kRlineto:
      if (n < 2 || n % 2 != 0) return CffStatus::argumentCount;
      for (int i = 0; i < n; i += 2) lineTo(m, s[i], s[i + 1]);
      break;
    case kHlineto:
    case kVlineto:
      if (n < 1) return CffStatus::argumentCount;
      alternatingLines(m, op == kHlineto);
      break;
    case kRrcurveto:
      if (n < 6 || n % 6 != 0) return CffStatus::argumentCount;
      for (int i = 0; i < n; i += 6)
        curveTo(m, s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
      break;
    case kHhcurveto:    // dy1? {dxa dxb dyb dxc}+
    case kVvcurveto: {  // dx1? {dya dxb dyb dyc}+
      if (n < 4 || n % 4 > 1) return CffStatus::argumentCount;
      int i = n % 4;
      double across = i == 1 ? s[0] : 0;
      for (; i < n; i += 4) {
        if (op == kHhcurveto) {
          curveTo(m, s[i], across, s[i + 1], s[i + 2], s[i + 3], 0);
        } else {
          curveTo(m, across, s[i], s[i + 1], s[i + 2], 0, s[i + 3]);
        }
        across = 0;
      }
      break;
    }
    case kHvcurveto:
    case kVhcurveto:
      if (n < 4 || n % 4 > 1) return CffStatus::argumentCount;
      alternatingCurves(m, op == kHvcurveto);
      break;
    case kRcurveline:  // {dxa dya dxb dyb dxc dyc}+ dxd dyd
      if (n < 8 || (n - 2) % 6 != 0) return CffStatus::argumentCount;
      for (int i = 0; i + 2 < n; i += 6) {
        curveTo(m, s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
      }
      lineTo(m, s[n - 2], s[n - 1]);
      break;
    case kRlinecurve:  // {dxa dya}+ dxb dyb dxc dyc dxd dyd
      if (n < 8 || n % 2 != 0) return CffStatus::argumentCount;
      for (int i = 0; i + 6 < n; i += 2) lineTo(m, s[i], s[i + 1]);
      curveTo(m, s[n - 6], s[n - 5], s[n - 4], s[n - 3], s[n - 2], s[n - 1]);
      break;
    default: return CffStatus::badOperator;
  }
  m.top = 0;
  return CffStatus::ok;
}

// The flex operators: two curves each (drawn as curves, whatever the flex depth).
CffStatus flexOperator(Machine& m, unsigned op) {
  const double* s = m.stack;
  const int n = m.top;
  switch (op) {
    case kFlex:  // dx1 dy1 ... dx6 dy6 fd
      if (n != 13) return CffStatus::argumentCount;
      curveTo(m, s[0], s[1], s[2], s[3], s[4], s[5]);
      curveTo(m, s[6], s[7], s[8], s[9], s[10], s[11]);
      break;
    case kHflex:  // dx1 dx2 dy2 dx3 dx4 dx5 dx6: back to the starting y
      if (n != 7) return CffStatus::argumentCount;
      curveTo(m, s[0], 0, s[1], s[2], s[3], 0);
      curveTo(m, s[4], 0, s[5], -s[2], s[6], 0);
      break;
    case kHflex1:  // dx1 dy1 dx2 dy2 dx3 dx4 dx5 dy5 dx6: back to the starting y
      if (n != 9) return CffStatus::argumentCount;
      curveTo(m, s[0], s[1], s[2], s[3], s[4], 0);
      curveTo(m, s[5], 0, s[6], s[7], s[8], -(s[1] + s[3] + s[7]));
      break;
    case kFlex1: {  // dx1 dy1 ... dx5 dy5 d6: d6 along the axis of the larger motion
      if (n != 11) return CffStatus::argumentCount;
      const double dx = s[0] + s[2] + s[4] + s[6] + s[8];
      const double dy = s[1] + s[3] + s[5] + s[7] + s[9];
      curveTo(m, s[0], s[1], s[2], s[3], s[4], s[5]);
      if (std::fabs(dx) > std::fabs(dy)) {
        curveTo(m, s[6], s[7], s[8], s[9], s[10], -dy);
      } else {
        curveTo(m, s[6], s[7], s[8], s[9], -dx, s[10]);
      }
      break;
    }
    default: return CffStatus::badOperator;
  }
  m.top = 0;
  return CffStatus::ok;
}

// A whole number within [low, high), as an index.
bool wholeIn(double value, int low, int high, int& index) {
  if (!(value >= low && value < high) || value != std::floor(value)) return false;
  index = static_cast<int>(value);
  return true;
}

CffStatus checkTop(const Machine& m) {
  return std::isfinite(m.stack[m.top - 1]) ? CffStatus::ok : CffStatus::arithmetic;
}

// How many arguments an arithmetic or storage operator takes from the stack.
int argumentsTaken(unsigned op) {
  switch (op) {
    case kRandom: return 0;
    case kNot:
    case kAbs:
    case kNeg:
    case kSqrt:
    case kDrop:
    case kGet:
    case kDup:
    case kIndex: return 1;
    case kIfelse: return 4;
    default: return 2;
  }
}

// The arithmetic and storage operators: they work on the top of the stack and clear nothing.
CffStatus arithmeticOperator(Machine& m, unsigned op) {
  double* s = m.stack;
  int& top = m.top;
  if (top < argumentsTaken(op)) return CffStatus::stackUnderflow;
  switch (op) {
    case kAnd:
      s[top - 2] = s[top - 2] != 0 && s[top - 1] != 0 ? 1 : 0;
      --top;
      break;
    case kOr:
      s[top - 2] = s[top - 2] != 0 || s[top - 1] != 0 ? 1 : 0;
      --top;
      break;
    case kNot: s[top - 1] = s[top - 1] == 0 ? 1 : 0; break;
    case kEq:
      s[top - 2] = s[top - 2] == s[top - 1] ? 1 : 0;
      --top;
      break;
    case kAbs: s[top - 1] = std::fabs(s[top - 1]); break;
    case kNeg: s[top - 1] = -s[top - 1]; break;
    case kAdd:
      s[top - 2] += s[top - 1];
      --top;
      return checkTop(m);
    case kSub:
      s[top - 2] -= s[top - 1];
      --top;
      return checkTop(m);
    case kMul:
      s[top - 2] *= s[top - 1];
      --top;
      return checkTop(m);
    case kDiv:
      if (s[top - 1] == 0) return CffStatus::arithmetic;
      s[top - 2] /= s[top - 1];
      --top;
      return checkTop(m);
    case kSqrt:
      if (s[top - 1] < 0) return CffStatus::arithmetic;
      s[top - 1] = std::sqrt(s[top - 1]);
      break;
    case kDrop: --top; break;
    case kExch: {
      const double swap = s[top - 1];
      s[top - 1] = s[top - 2];
      s[top - 2] = swap;
      break;
    }
    case kDup: return push(m, s[top - 1]);
    case kRandom: return push(m, kRandomValue);
    case kIfelse: {  // s1 s2 v1 v2: s1 when v1 <= v2, else s2
      const double chosen = s[top - 2] <= s[top - 1] ? s[top - 4] : s[top - 3];
      top -= 4;
      s[top++] = chosen;
      break;
    }
    case kPut: {  // value i
      int slot = 0;
      if (!wholeIn(s[top - 1], 0, kCharstringTransientSize, slot)) return CffStatus::arithmetic;
      m.transient[slot] = s[top - 2];
      top -= 2;
      break;
    }
    case kGet: {  // i
      int slot = 0;
      if (!wholeIn(s[top - 1], 0, kCharstringTransientSize, slot)) return CffStatus::arithmetic;
      s[top - 1] = m.transient[slot];
      break;
    }
    case kIndex: {  // num(N-1) ... num0 i: a copy of num i; of num0 when i is negative
      const double wanted = s[top - 1] < 0 ? 0 : s[top - 1];
      int depth = 0;
      if (!wholeIn(wanted, 0, top - 1, depth)) return CffStatus::arithmetic;
      s[top - 1] = s[top - 2 - depth];
      break;
    }
    case kRoll: {  // num(N-1) ... num0 N J: the N elements shifted up by J, circularly
      int count = 0;
      if (!wholeIn(s[top - 2], 0, top - 1, count)) return CffStatus::arithmetic;
      const double shift = s[top - 1];
      if (shift != std::floor(shift) || std::fabs(shift) > 1e9) return CffStatus::arithmetic;
      top -= 2;
      if (count == 0) break;
      double rolled[kCharstringStackLimit];
      const int base = top - count;
      const int by = static_cast<int>(static_cast<long long>(shift) % count);
      for (int i = 0; i < count; ++i) rolled[((i + by) % count + count) % count] = s[base + i];
      for (int i = 0; i < count; ++i) s[base + i] = rolled[i];
      break;
    }
    default: return CffStatus::badOperator;
  }
  return CffStatus::ok;
}

// callsubr and callgsubr: the number on top of the stack plus the bias picks the subroutine.
CffStatus callSubroutine(Machine& m, const CffIndex& subrs) {
  if (m.top < 1) return CffStatus::stackUnderflow;
  const double number = m.stack[--m.top];
  const double bias = subrs.count < 1240 ? 107 : subrs.count < 33900 ? 1131 : 32768;
  int item = 0;
  if (!wholeIn(number + bias, 0, static_cast<int>(subrs.count), item)) {
    return CffStatus::subrMissing;
  }
  if (m.depth >= kCharstringSubrDepth) return CffStatus::subrDepth;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  const CffStatus status =
      cffIndexItem(m.program->table, subrs, static_cast<std::uint32_t>(item), start, length);
  dropWindow(m);  // reading the INDEX may have refilled the input's buffer
  if (status != CffStatus::ok) return status;
  ++m.depth;
  m.frames[m.depth] = Frame{start, start + length};
  return CffStatus::ok;
}

// endchar: the end of the glyph; with four arguments adx ady bchar achar, the glyph is the
// standard-encoding characters bchar and achar, the accent moved by (adx, ady).
CffStatus endchar(Machine& m) {
  const int first = takeWidth(m, m.top == 1 || m.top == 5);
  const double* s = m.stack + first;
  const int n = m.top - first;
  if (n == 0) return CffStatus::ok;
  if (n != 4) return CffStatus::argumentCount;
  int base = 0;
  int accent = 0;
  if (!wholeIn(s[2], 0, 256, base) || !wholeIn(s[3], 0, 256, accent)) return CffStatus::seacBad;
  m.run->seac = true;
  m.run->accentX = s[0];
  m.run->accentY = s[1];
  m.run->baseCode = base;
  m.run->accentCode = accent;
  return CffStatus::ok;
}

CffStatus escapedOperator(Machine& m, unsigned op) {
  switch (op) {
    case kDotsection: m.top = 0; return CffStatus::ok;
    case kHflex:
    case kFlex:
    case kHflex1:
    case kFlex1: return flexOperator(m, op);
    default: return arithmeticOperator(m, op);
  }
}

// Runs until endchar, or the end of the glyph's own charstring (taken as endchar, as is the end
// of a subroutine as return).
CffStatus execute(Machine& m) {
  for (;;) {
    const Frame& frame = m.frames[m.depth];
    if (frame.position >= frame.end) {
      if (m.depth == 0) {
        takeWidth(m, false);
        return CffStatus::ok;
      }
      --m.depth;
      continue;
    }
    unsigned b0 = 0;
    if (!nextByte(m, b0)) return CffStatus::truncated;
    if (b0 >= 32 || b0 == kShortInteger) {
      double value = 0;
      CffStatus status = readNumber(m, b0, value);
      if (status == CffStatus::ok) status = push(m, value);
      if (status != CffStatus::ok) return status;
      continue;
    }
    if (++m.run->operators > kCharstringOperatorLimit) return CffStatus::operatorLimit;
    CffStatus status = CffStatus::ok;
    switch (b0) {
      case kHstem:
      case kVstem:
      case kHstemhm:
      case kVstemhm: status = stemOperator(m); break;
      case kHintmask:
      case kCntrmask: status = maskOperator(m); break;
      case kRmoveto:
      case kHmoveto:
      case kVmoveto: status = moveOperator(m, b0); break;
      case kCallsubr: status = callSubroutine(m, *m.program->localSubrs); break;
      case kCallgsubr: status = callSubroutine(m, *m.program->globalSubrs); break;
      case kReturn:
        if (m.depth == 0) return CffStatus::subrMissing;
        --m.depth;
        break;
      case kEndchar: return endchar(m);
      case kEscape: {
        unsigned op = 0;
        if (!nextByte(m, op)) return CffStatus::truncated;
        status = escapedOperator(m, op);
        break;
      }
      default: status = pathOperator(m, b0); break;
    }
    if (status != CffStatus::ok) return status;
  }
}

}  // namespace

CffStatus runCharstring(const CharstringProgram& program, std::uint32_t start, std::uint32_t length,
                        const CffMatrix& toUnits, CharstringRun& run) {
  run.width = program.defaultWidthX;
  run.seac = false;
  run.accentX = 0;
  run.accentY = 0;
  run.baseCode = 0;
  run.accentCode = 0;
  if (!program.table.holds(start, length)) return CffStatus::truncated;

  Machine m;
  m.program = &program;
  m.toUnits = &toUnits;
  m.run = &run;
  m.top = 0;
  for (double& slot : m.transient) slot = 0;
  m.depth = 0;
  m.frames[0] = Frame{start, start + length};
  dropWindow(m);
  m.stems = 0;
  m.widthDone = false;
  m.x = 0;
  m.y = 0;
  const CffStatus status = execute(m);
  if (status != CffStatus::ok) return status;
  if (!std::isfinite(m.x) || !std::isfinite(m.y)) return CffStatus::arithmetic;
  return CffStatus::ok;
}

}  // namespace orvale
