/*
 * Runs tables of formulas through the evaluator and the interpolator, one row per rule of the
 * language. Variables come from a single scope filled at the start of each test. Good rows are
 * compared as JSON values, faulty ones by a fragment of their error text.
 */
#include "tools/packer/expression.h"

#include <gtest/gtest.h>

namespace packer {
namespace {

TEST(ExpressionTest, FormulasGiveTypedValues) {
  Scope scope;
  scope.set("i", 7);
  scope.set("w", 2.5);
  scope.set("rows", Value::parse(R"([[1, 2], [3, 4]])"));
  scope.set("car", Value::parse(R"({"name": "tobbe", "size": [3, 4]})"));
  // The remainder follows floor division: -7 = 3 * -3 + 2, so -7 % 3 is 2. The rounding row adds 2
  // + 2 + 1, so round(2.5) is 2, not 3.
  const std::pair<const char*, Value> rows[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"i // 2", 3},
      {"i % 3", 1},
      {"-7 // 2", -4},  // floor division
      {"-7 % 3", 2},
      {"i / 2", 3.5},
      {"w * 2", 5.0},
      {"rows[1][0]", 3},
      {"car.size[1]", 4},
      {"car['name']", "tobbe"},
      {"'cell_' + i", "cell_7"},
      {"i > 5 ? 'big' : 'small'", "big"},
      {"i == 7 && !false", true},
      {"len(rows) + len('abc')", 5},
      {"min(3, i, 1)", 1},
      {"max(w, 1)", 2.5},
      {"floor(w) + round(2.5) + ceil(0.1)", 5},
      {"pad(i, 3)", "007"},
      {"str(2.0)", "2"},
      {"i > 5 ? [i, 'x'] : []", Value::parse(R"([7, "x"])")},
      {"len([])", 0},
  };
  for (const auto& [text, expected] : rows) {
    std::string error;
    auto v = Expression::evaluate(text, scope, error);
    ASSERT_TRUE(v) << text << ": " << error;
    // JSON numbers compare by value, so 5 equals 5.0 here, but a number never equals its text.
    EXPECT_EQ(*v, expected) << text;
  }
}

TEST(ExpressionTest, InterpolationKeepsAWholeValueAndFaultsAreNamed) {
  Scope scope;
  scope.set("i", 3);
  std::string error;
  EXPECT_EQ(*Expression::interpolate("${i * 100}", scope, error), 300)
      << "a whole ${} keeps its type";
  EXPECT_EQ(*Expression::interpolate("step_${i}/${i + 1}", scope, error), "step_3/4");
  EXPECT_EQ(*Expression::interpolate("plain", scope, error), "plain");
  // A brace inside quotes must not end the part.
  EXPECT_EQ(*Expression::interpolate("${'}'}", scope, error), "}");

  const std::pair<const char*, const char*> faults[] = {
      {"${nope}", "unknown name nope"}, {"${i / 0}", "division by zero"},
      {"${i +}", "ends too early"},     {"${[1}", "a ']' is missing"},
      {"${)}", "unexpected"},           {"${i", "without its"},
      {"${'a' * 2}", "needs numbers"},  {"${frob(1)}", "unknown function frob"},
  };
  for (const auto& [text, message] : faults) {
    std::string why;
    EXPECT_FALSE(Expression::interpolate(text, scope, why)) << text;
    // Only a fragment is matched, so the wording around it may change.
    EXPECT_NE(why.find(message), std::string::npos) << text << " gave: " << why;
  }
}

}  // namespace
}  // namespace packer
