/*
 * Evaluates the "${...}" parts of a text against named values. Interpolation cuts out each part
 * and hands it to a recursive descent parser, which computes values while it reads and builds no
 * tree. One method per precedence level calls the next tighter one, from the conditional down to
 * literals, names and calls. A failure is an empty result that every level passes up, with the
 * first message kept and the expression's text added at the end. Since reading is evaluating,
 * operands that do not decide the result must evaluate without error too.
 */
#include "tools/packer/expression.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace packer {

// Searches from the last frame to the first, so a name in a later frame hides the same name in an
// earlier one. The pointer refers to the value inside the frame and holds only while that entry
// exists; null means no frame has the name.
const Value* Scope::find(const std::string& name) const {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    auto found = it->find(name);
    if (found != it->end()) return &found->second;
  }
  return nullptr;
}

// Texts come out without quotes, lists and records as JSON.
std::string Expression::toText(const Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A float with a whole value prints without a fraction, so 6 / 2 reads "3" and not "3.0". The
    // bound keeps the cast to int64_t within range.
    if (d == std::trunc(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // such as "0.1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
  }
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_null()) return "null";
  return v.dump();
}

namespace {

// Zero, an empty text, null and an empty list or record count as false. The texts '0' and 'false'
// are not empty, so they count as true.
bool truthy(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get<std::string>().empty();
  if (v.is_null()) return false;
  return !v.empty();
}

// Serves one run: the position, depth and error are not reset. The text and the scope are borrowed
// and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, const Scope& scope) : text_(text), scope_(scope) {}

  std::optional<Value> run(std::string& error) {
    auto v = ternary();
    skip();
    // Text left after a complete expression is an error: "1 2" stops at the 2.
    if (v && pos_ != text_.size()) fail("unexpected \"" + std::string(text_.substr(pos_)) + "\"");
    if (!error_.empty()) {
      error = "in ${" + std::string(text_) + "}: " + error_;
      return std::nullopt;
    }
    return v;
  }

 private:
  using Opt = std::optional<Value>;

  // Keeps the first message, which comes from the place where reading broke down; a later one
  // would only describe the consequences. The empty result lets callers write `return fail(...)`.
  Opt fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return std::nullopt;
  }
  void skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Matches a bare prefix, so "<" also matches the start of "<=". Callers must try the longer
  // operator first. On a mismatch only blanks have been passed over.
  bool eat(std::string_view token) {
    skip();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  bool peek(std::string_view token) {
    skip();
    return text_.substr(pos_, token.size()) == token;
  }
  // Bounds the recursion, so that a deeply nested text gives an error instead of exhausting the
  // stack. Every cycle in the grammar passes through `ternary` or `unary`, which both count; a
  // pair of parentheses costs two. Failing paths do not count back down, as a failure ends the
  // whole parse.
  bool depthOk() { return ++depth_ < 200; }

  Opt ternary() {
    if (!depthOk()) return fail("nested too deep");
    auto cond = logicalOr();
    if (!cond) return cond;
    if (!eat("?")) {
      --depth_;
      return cond;
    }
    // Both branches are evaluated before one is picked, so "n ? 10 / n : 0" fails for n = 0. The
    // last branch is read by `ternary` again, so "a ? b : c ? d : e" groups to the right.
    auto a = ternary();
    if (!a || !eat(":")) return a ? fail("a ':' is missing") : a;
    auto b = ternary();
    --depth_;
    if (!b) return b;
    return truthy(*cond) ? a : b;
  }
  Opt logicalOr() {
    auto l = logicalAnd();
    // The result is true or false, not one of the operands. The right side has to be read to move
    // past it, so it is evaluated even when the left side is already true.
    while (l && eat("||")) {
      auto r = logicalAnd();
      if (!r) return r;
      l = Value(truthy(*l) || truthy(*r));
    }
    return l;
  }
  // Called from `logicalOr` for each operand, so "&&" binds tighter: "1 || 0 && 0" is true.
  Opt logicalAnd() {
    auto l = comparison();
    while (l && eat("&&")) {
      auto r = comparison();
      if (!r) return r;
      l = Value(truthy(*l) && truthy(*r));
    }
    return l;
  }
  Opt comparison() {
    auto l = additive();
    if (!l) return l;
    // Two-character operators come first; otherwise "<" would take the start of "<=". At most one
    // comparison is read, so "1 < 2 < 3" leaves "< 3" behind, which `run` rejects.
    for (std::string_view op : {"==", "!=", "<=", ">=", "<", ">"}) {
      if (!eat(op)) continue;
      auto r = additive();
      if (!r) return r;
      if (op == "==") return Value(*l == *r);
      if (op == "!=") return Value(*l != *r);
      // Equality above works on values of any kind, but ordering is limited to numbers, compared
      // as doubles.
      if (!l->is_number() || !r->is_number()) return fail("only numbers compare by size");
      double a = l->get<double>(), b = r->get<double>();
      if (op == "<=") return Value(a <= b);
      if (op == ">=") return Value(a >= b);
      if (op == "<") return Value(a < b);
      return Value(a > b);
    }
    return l;
  }
  Opt arithmetic(const Value& l, const Value& r, std::string_view op) {
    // One text operand is enough to join. Since sums group to the left, "1 + 2 + 'a'" gives "3a"
    // while "'a' + 1 + 2" gives "a12".
    if (op == "+" && (l.is_string() || r.is_string()))
      return Value(Expression::toText(l) + Expression::toText(r));
    if (!l.is_number() || !r.is_number())
      return fail("\"" + std::string(op) + "\" needs numbers, not " + l.dump() + " and " +
                  r.dump());
    bool whole = l.is_number_integer() && r.is_number_integer();
    // Two whole numbers stay whole, except with "/", which gives a float even for 6 / 2. That
    // result is not accepted as a list index; "//" or `floor` gives one that is.
    if (whole && op != "/") {
      int64_t a = l.get<int64_t>(), b = r.get<int64_t>();
      if ((op == "//" || op == "%") && b == 0) return fail("division by zero");
      if (op == "+") return Value(a + b);
      if (op == "-") return Value(a - b);
      if (op == "*") return Value(a * b);
      // Floor division and a remainder with the divisor's sign, so grids count the same way
      // on both sides of zero.
      int64_t q = a / b;
      // C++ division rounds towards zero, so the quotient is lowered when there is a remainder and
      // the signs differ. For -7 and 2 it goes from -3 to -4, and the remainder becomes -7 + 8 =
      // 1.
      if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
      if (op == "//") return Value(q);
      return Value(a - q * b);
    }
    double a = l.get<double>(), b = r.get<double>();
    if ((op == "/" || op == "//" || op == "%") && b == 0) return fail("division by zero");
    // The same floor rule for floats: -0.5 % 2 is -0.5 + 2 = 1.5.
    double out = op == "+"    ? a + b
                 : op == "-"  ? a - b
                 : op == "*"  ? a * b
                 : op == "/"  ? a / b
                 : op == "//" ? std::floor(a / b)
                              : a - std::floor(a / b) * b;
    if (!std::isfinite(out)) return fail("the result is not finite");
    return Value(out);
  }
  Opt additive() {
    auto l = multiplicative();
    // The result becomes the next left operand, so 10 - 3 - 2 is 5. A failed `arithmetic` empties
    // `l`, which ends the loop and is passed up.
    while (l) {
      std::string_view op = eat("+") ? "+" : (peek("-") && eat("-")) ? "-" : "";
      if (op.empty()) break;
      auto r = multiplicative();
      if (!r) return r;
      l = arithmetic(*l, *r, op);
    }
    return l;
  }
  Opt multiplicative() {
    auto l = unary();
    while (l) {
      // "//" has to be tried before "/", or "7 // 2" would be read as a division followed by a
      // stray "/".
      std::string_view op = eat("//")  ? "//"
                            : eat("*") ? "*"
                            : eat("/") ? "/"
                            : eat("%") ? "%"
                                       : "";
      if (op.empty()) break;
      auto r = unary();
      if (!r) return r;
      l = arithmetic(*l, *r, op);
    }
    return l;
  }
  Opt unary() {
    if (!depthOk()) return fail("nested too deep");
    Opt out;
    // Signs apply to the result of `postfix`, so "-a[0]" negates the element. Calling itself
    // allows "--3" and "!!x".
    if (eat("-")) {
      auto v = unary();
      if (!v) return v;
      if (!v->is_number()) return fail("\"-\" needs a number");
      out = v->is_number_integer() ? Value(-v->get<int64_t>()) : Value(-v->get<double>());
    } else if (eat("!")) {
      auto v = unary();
      if (!v) return v;
      out = Value(!truthy(*v));
    } else {
      out = postfix();
    }
    --depth_;
    return out;
  }
  // Loops over any chain of indexes and keys, such as "a[0].b[1]", each applied to the value found
  // so far.
  Opt postfix() {
    auto v = primary();
    while (v) {
      if (eat("[")) {
        auto index = ternary();
        if (!index || !eat("]")) return index ? fail("a ']' is missing") : index;
        if (v->is_array() && index->is_number_integer()) {
          int64_t i = index->get<int64_t>();
          // Negative indexes are refused; they do not count from the end.
          if (i < 0 || i >= static_cast<int64_t>(v->size()))
            return fail("index " + std::to_string(i) + " outside a list of " +
                        std::to_string(v->size()));
          // The element is copied out before the assignment, because it lives inside the value
          // being replaced.
          v = Value((*v)[static_cast<size_t>(i)]);
        } else if (v->is_object() && index->is_string()) {
          auto it = v->find(index->get<std::string>());
          if (it == v->end()) return fail("no key \"" + index->get<std::string>() + "\"");
          v = Value(*it);
        } else if (v->is_string() && index->is_number_integer()) {
          int64_t i = index->get<int64_t>();
          const std::string& s = v->get_ref<const std::string&>();
          if (i < 0 || i >= static_cast<int64_t>(s.size())) return fail("index outside the text");
          // Texts are indexed by byte, so a character of several UTF-8 bytes does not come out
          // whole.
          v = Value(std::string(1, s[static_cast<size_t>(i)]));
        } else {
          return fail("cannot index " + v->dump() + " with " + index->dump());
        }
      } else if (eat(".")) {
        std::string key = identifier();
        if (key.empty() || !v->is_object()) return fail("\".\" needs a record and a key");
        auto it = v->find(key);
        if (it == v->end()) return fail("no key \"" + key + "\"");
        v = Value(*it);
      } else {
        break;
      }
    }
    return v;
  }
  // Returns an empty text when no name stands here. A leading digit is accepted, which lets
  // "rec.1" read the key "1". The cast is needed because isalnum is undefined for negative char
  // values.
  std::string identifier() {
    skip();
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }
  // Entered with the opening parenthesis already consumed. All arguments are evaluated before the
  // name is looked at.
  Opt call(const std::string& name) {
    std::vector<Value> args;
    if (!eat(")")) {
      do {
        auto a = ternary();
        if (!a) return a;
        args.push_back(std::move(*a));
      } while (eat(","));
      if (!eat(")")) return fail("a ')' is missing after the arguments of " + name);
    }
    auto number = [&](size_t i) { return args[i].is_number(); };
    auto one = [&]() { return args.size() == 1 && number(0); };
    if (name == "floor" || name == "ceil" || name == "round" || name == "int") {
      if (!one()) return fail(name + " takes one number");
      double d = args[0].get<double>();
      // `nearbyint` follows the current rounding mode, by default halves to even: round(2.5) is 2
      // and round(3.5) is 4.
      double r = name == "floor"   ? std::floor(d)
                 : name == "ceil"  ? std::ceil(d)
                 : name == "round" ? std::nearbyint(d)
                                   : std::trunc(d);
      // Returned as a whole number, so that floor(7 / 2) can serve as an index.
      return Value(static_cast<int64_t>(r));
    }
    if (name == "abs") {
      if (!one()) return fail("abs takes one number");
      return args[0].is_number_integer() ? Value(std::llabs(args[0].get<int64_t>()))
                                         : Value(std::fabs(args[0].get<double>()));
    }
    if (name == "min" || name == "max") {
      if (args.empty()) return fail(name + " takes numbers");
      Value best = args[0];
      for (const auto& a : args) {
        if (!a.is_number()) return fail(name + " takes numbers");
        // The comparison is strict, so of equal values the first stays and keeps its kind: max(1,
        // 1.0) is the whole number 1.
        if (name == "min" ? a.get<double>() < best.get<double>()
                          : a.get<double>() > best.get<double>())
          best = a;
      }
      return best;
    }
    if (name == "len") {
      if (args.size() != 1 || !(args[0].is_array() || args[0].is_object() || args[0].is_string()))
        return fail("len takes a list, a record or a text");
      return Value(static_cast<int64_t>(args[0].is_string() ? args[0].get<std::string>().size()
                                                            : args[0].size()));
    }
    if (name == "str") {
      if (args.size() != 1) return fail("str takes one value");
      return Value(Expression::toText(args[0]));
    }
    // Fills with zeros on the left: pad(7, 3) is "007". A text already as long as the width is
    // returned uncut.
    if (name == "pad") {
      if (args.size() != 2 || !args[1].is_number_integer())
        return fail("pad takes a value and a width");
      std::string s = Expression::toText(args[0]);
      int64_t width = args[1].get<int64_t>();
      if (width > 64) return fail("pad is limited to 64 characters");
      while (static_cast<int64_t>(s.size()) < width) s.insert(s.begin(), '0');
      return Value(s);
    }
    return fail("unknown function " + name);
  }
  Opt primary() {
    skip();
    if (pos_ >= text_.size()) return fail("an expression ends too early");
    char c = text_[pos_];
    if (eat("(")) {
      auto v = ternary();
      if (!v || !eat(")")) return v ? fail("a ')' is missing") : v;
      return v;
    }
    if (eat("[")) {
      Value list = Value::array();
      if (eat("]")) return list;
      do {
        auto item = ternary();
        if (!item) return item;
        list.push_back(std::move(*item));
      } while (eat(","));
      if (!eat("]")) return fail("a ']' is missing after a list");
      return list;
    }
    if (c == '\'') {
      // There are no escapes, so a text cannot contain a single quote. `interpolate` looks for the
      // end of a part by the same rule.
      size_t end = text_.find('\'', pos_ + 1);
      if (end == std::string_view::npos) return fail("a text is not closed");
      Value v(std::string(text_.substr(pos_ + 1, end - pos_ - 1)));
      pos_ = end + 1;
      return v;
    }
    // Numbers carry no sign, which `unary` handles, and no exponent.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      size_t start = pos_;
      bool real = false;
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
        real = real || text_[pos_] == '.';
        ++pos_;
      }
      std::string digits(text_.substr(start, pos_ - start));
      if (real) {
        double d = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
        // All characters must be used up: "1.2.3" is collected as one word, and reading stops at
        // the second dot.
        if (ec != std::errc() || end != digits.data() + digits.size())
          return fail("bad number " + digits);
        return Value(d);
      }
      int64_t i = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
      // Also refuses a whole number too large for int64_t instead of wrapping it.
      if (ec != std::errc() || end != digits.data() + digits.size())
        return fail("bad number " + digits);
      return Value(i);
    }
    std::string name = identifier();
    if (name.empty()) return fail("unexpected \"" + std::string(1, c) + "\"");
    // Tested before the scope, so a value with one of these names cannot be reached.
    if (name == "true") return Value(true);
    if (name == "false") return Value(false);
    if (name == "null") return Value(nullptr);
    // A name followed by "(" is taken as a function without asking the scope, so a value named
    // "min" can still be read where no parenthesis follows.
    if (eat("(")) return call(name);
    const Value* v = scope_.find(name);
    if (!v) return fail("unknown name " + name);
    return *v;
  }

  std::string_view text_;
  const Scope& scope_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

std::optional<Value> Expression::evaluate(std::string_view text, const Scope& scope,
                                          std::string& error) {
  Parser parser(text, scope);
  return parser.run(error);
}

// Copies the plain stretches and puts each part's value between them. The search runs over the
// input and not the output, so a "${" inside an inserted value is not expanded again.
std::optional<Value> Expression::interpolate(std::string_view text, const Scope& scope,
                                             std::string& error) {
  size_t open = text.find("${");
  if (open == std::string_view::npos) return Value(std::string(text));
  std::string out;
  size_t at = 0;
  while (open != std::string_view::npos) {
    out.append(text.substr(at, open - at));
    // The part ends at the first "}" outside a quoted text.
    size_t close = open + 2;
    bool quoted = false;
    while (close < text.size() && (quoted || text[close] != '}')) {
      // Lets a quoted "}" stand inside a part, as in "${'}'}".
      if (text[close] == '\'') quoted = !quoted;
      ++close;
    }
    if (close >= text.size()) {
      error = "\"${\" without its \"}\" in \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    auto v = evaluate(text.substr(open + 2, close - open - 2), scope, error);
    if (!v) return std::nullopt;
    // So "${n}" with n = 3 gives the number 3, while "x${n}" gives the text "x3". Two parts side
    // by side also make a text, since the first does not reach the end.
    if (open == 0 && close == text.size() - 1) return v;  // the whole text: keep its type
    out += toText(*v);
    at = close + 1;
    open = text.find("${", at);
  }
  out.append(text.substr(at));
  return Value(out);
}

}  // namespace packer
