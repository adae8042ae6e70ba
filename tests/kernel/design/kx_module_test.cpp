/*
 * Builds small module trees through the kernel's top module and checks lookup, names, navigation,
 * variable lists, clearing and the scope index against them. A new scope joins whatever module is
 * under construction and becomes it, and EndModule steps back to the parent, so each opened scope
 * needs one matching close before its next sibling is made. Variables hang on their module but
 * belong to the fixture. Reports go to a shared capture sink, which tests empty just before the
 * call whose text they compare.
 */
#include "kernel/design/kx_module.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

// A design built the way the VCD reader builds one: named scopes joined to
// the module under construction, variables pushed onto their module.
class ModuleTest : public ::testing::Test {
 protected:
  // The kernel member is constructed before SetUp runs, so gKxSim already has its top module here.
  // Counts and captured text outlive a single test and have to be emptied first.
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
    top = gKxSim->top_module;
  }
  void TearDown() override { ClearExceptionCounts(); }

  // The returned module stays open: whatever is created next lands inside it until Up is called.
  // The pointer is not owned by the fixture; the tree is taken down through ClearTree.
  TKxModule* Scope(const char* name) { return new TKxModule(name); }
  void Up() { top->EndModule(); }
  // Width 1 gives a plain wire without a range, a larger width a reg [width-1:0]. The push puts
  // the variable at the front of the module's list, so lists read back newest first.
  TKxVar* Var(TKxModule* m, const char* name, int width = 1) {
    TKxVar* v = new TKxVar;
    if (width == 1) {
      v->DeclareWire(name);
    } else {
      v->DeclareReg(name, width - 1, 0);
    }
    m->Variables(kVariablesPush, v);
    owned.push_back(v);
    return v;
  }
  // The tree goes first, because clearing it takes the variables off their modules; deleting them
  // earlier would leave the modules listing freed memory. The kernel is a member and so is still
  // alive while this body runs.
  ~ModuleTest() override {
    top->ClearTree();
    for (TKxVar* v : owned) delete v;
  }

  TKelvox kernel{KelvoxTest::CaptureSink, true};
  TKelvoxModule* top = nullptr;
  std::vector<TKxVar*> owned;
};

TEST_F(ModuleTest, TopModuleNamesAndFlags) {
  EXPECT_STREQ(top->GetString(kModuleTextPath), "Kelvox");
  EXPECT_STREQ(top->GetString(kModuleTextName), "Kelvox");
  EXPECT_EQ(top->DefinitionName(), "Kelvox");
  EXPECT_EQ(top->flags & kModuleTop, kModuleTop);
  EXPECT_EQ(top->flags & kModuleStateMask, kModuleElaborated);
  EXPECT_EQ(top->under_construction, top);
}

// A path is followed from the top's children downwards, with the top's own name optional in front.
// That is why "u1" alone finds nothing although such a module exists deeper down, while a null
// path and "Kelvox" both give the top itself.
TEST_F(ModuleTest, FindModuleWithAndWithoutTopName) {
  TKxModule* t = Scope("top");
  TKxModule* u1 = Scope("u1");
  Up();
  Up();
  EXPECT_EQ(top->FindModule("top.u1"), u1);
  EXPECT_EQ(top->FindModule("Kelvox.top.u1"), u1);
  EXPECT_EQ(top->FindModule("top"), t);
  EXPECT_EQ(top->FindModule("u1"), nullptr);
  EXPECT_EQ(top->FindModule(nullptr), top);
  EXPECT_EQ(top->FindModule("Kelvox"), top);
  EXPECT_EQ(kernel.FindModule("top.u1"), u1);
  // The path text of a nested module is its own name, not the way down to it; the full way comes
  // from PathOf or from a variable's full name.
  EXPECT_STREQ(u1->GetString(kModuleTextPath), "u1");
  EXPECT_STREQ(u1->GetString(kModuleKind), "module");
}

TEST_F(ModuleTest, VariableNamesThroughTheTree) {
  Scope("top");
  TKxModule* u1 = Scope("u1");
  TKxVar* x = Var(u1, "x");
  Up();
  Up();
  EXPECT_STREQ(x->GetString(kVarFullName), "Kelvox.top.u1.x");
  EXPECT_STREQ(x->GetString(kVarModulePath), "u1");
  EXPECT_EQ(top->ModuleOf(x), u1);
  EXPECT_EQ(top->FindVariable("top.u1.x"), x);
  EXPECT_EQ(kernel.FindVar("Kelvox.top.u1.x"), x);
  EXPECT_EQ(top->FindVariable("x"), nullptr);
  std::string path;
  EXPECT_TRUE(top->PathOf(x, path));
  EXPECT_EQ(path, "Kelvox.top.u1");
  // Removing the variable cuts its link to the module, so PathOf fails and also empties the
  // string, which still held "Kelvox.top.u1" from the call before.
  u1->Variables(kVariablesRemove, x);
  EXPECT_EQ(top->ModuleOf(x), nullptr);
  EXPECT_FALSE(top->PathOf(x, path));
  EXPECT_EQ(path, "");
}

TEST_F(ModuleTest, IndexedAndEscapedNamesStayWhole) {
  Scope("top");
  std::vector<TKxModule*> lanes;
  // Sixteen lanes bring in two-digit indexes, so that "lanes[1" is the beginning of several names
  // and a lookup that stops at a common prefix would pick the wrong lane.
  for (int i = 0; i < 16; ++i) {
    const std::string name = "lanes[" + std::to_string(i) + "]";
    lanes.push_back(Scope(name.c_str()));
    Var(lanes.back(), "w");
    Up();
  }
  TKxModule* escaped = Scope("\\a.b ");
  TKxVar* d7 = Var(escaped, "data[7]");
  TKxVar* d3 = Var(escaped, "data[3]");
  Up();
  Up();
  EXPECT_EQ(top->FindModule("top.lanes[10]"), lanes[10]);
  EXPECT_STREQ(lanes[10]->GetString(kModuleTextName), "lanes[10]");
  EXPECT_EQ(top->FindVariable("top.lanes[15].w")->holder, lanes[15]);
  EXPECT_STREQ(escaped->GetString(kModuleTextName), "\\a.b ");
  EXPECT_EQ(top->FindModule("top.\\a.b "), escaped);
  // At the end of a path the blank that closes an escaped name may be left out. Inside a path it
  // is what separates the name's own dots from the dot before the next part, as in "top.\a.b
  // .data[3]".
  EXPECT_EQ(top->FindModule("top.\\a.b"), escaped);
  EXPECT_EQ(top->FindVariable("top.\\a.b .data[3]"), d3);
  EXPECT_EQ(top->FindVariableIn(escaped, "data[7]", true), d7);
}

// Names hold whatever the dump gave them and are compared whole: a name
// with a "$" is not its part before the "$", a name with a dot is found by
// its escaped form, namesakes are tried in turn, and a scope named like the
// top is an ordinary scope.
TEST_F(ModuleTest, NamesAreComparedWhole) {
  TKxModule* t = Scope("top");
  TKxModule* u2 = Scope("u$2");
  TKxVar* cx = Var(u2, "c$x");
  TKxVar* cy = Var(u2, "c$y");
  Up();
  TKxModule* dotted = Scope("vunit_lib.run_pkg");
  TKxVar* zero = Var(dotted, "0");
  Up();
  Scope("dup");
  Up();
  Scope("dup");  // a second scope of the same name, as a task would be
  Up();
  // Both "dup" scopes are children of t in order of creation, so the last sibling is the second
  // one. Only that one gets "deep", which means the lookup of "top.dup.deep" has to go on after
  // the first "dup" fails to hold it.
  TKxModule* second = t->first_child;
  while (second->next_sibling) second = second->next_sibling;
  TKxVar* deep = Var(second, "deep");
  Up();
  TKxModule* named_top = Scope("Kelvox");
  TKxModule* inner = Scope("top");
  Up();
  Up();
  EXPECT_STREQ(u2->GetString(kModuleTextName), "u$2");
  EXPECT_EQ(top->FindModule("top.u$2"), u2);
  EXPECT_EQ(top->FindModule("top.u"), nullptr);
  EXPECT_EQ(top->FindVariable("top.u$2.c$x"), cx);
  EXPECT_EQ(top->FindVariable("top.u$2.c$y"), cy);
  EXPECT_EQ(top->FindVariableIn(u2, "c$y", true), cy);
  EXPECT_EQ(top->FindVariable("top.u$2.c"), nullptr);
  EXPECT_STREQ(dotted->GetString(kModuleTextName), "vunit_lib.run_pkg");
  EXPECT_EQ(top->FindModule("top.\\vunit_lib.run_pkg"), dotted);
  EXPECT_EQ(top->FindModule("top.run_pkg"), nullptr);
  EXPECT_EQ(top->FindVariable("top.\\vunit_lib.run_pkg .0"), zero);
  EXPECT_STREQ(zero->GetString(kVarFullName), "Kelvox.top.\\vunit_lib.run_pkg .0");
  EXPECT_EQ(top->FindVariable("Kelvox.top.dup.deep"), deep);
  // A leading "Kelvox" is taken as the top's name before the children are tried, so "Kelvox.top"
  // is t. The scope that shares the name is reached by writing it twice.
  EXPECT_EQ(top->FindModule("Kelvox.top"), t);
  EXPECT_EQ(top->FindModule("Kelvox.Kelvox.top"), inner);
  EXPECT_EQ(top->FindModule("Kelvox.top.Kelvox"), nullptr);
  EXPECT_EQ(named_top->parent, top);
}

TEST_F(ModuleTest, NavigateAndEndModuleAtTop) {
  TKxModule* t = Scope("top");
  TKxModule* u1 = Scope("u1");
  Up();
  TKxModule* u2 = Scope("u2");
  Up();
  Up();
  // Outermost means the ancestor directly below the top: t for u1 and for t itself. The top has no
  // such ancestor and answers with itself.
  EXPECT_EQ(top->Navigate(u1, kNavigateOutermost), t);
  EXPECT_EQ(top->Navigate(t, kNavigateOutermost), t);
  EXPECT_EQ(top->Navigate(top, kNavigateOutermost), top);
  EXPECT_EQ(top->Navigate(u1, kNavigateNextSibling), u2);
  EXPECT_EQ(top->Navigate(t, kNavigateFirstChild), u1);
  EXPECT_EQ(top->Navigate(u2, kNavigateParent), t);
  EXPECT_EQ(top->Navigate(u2, kNavigateTop), top);
  // A request number that Navigate does not know gives null.
  EXPECT_EQ(top->Navigate(u2, 1797), nullptr);

  KelvoxTest::ClearCaptured();
  // Everything is closed already, so this is one close too many. It is reported, and the top stays
  // under construction instead of its missing parent.
  top->EndModule();
  EXPECT_EQ(top->under_construction, top);
  EXPECT_EQ(KelvoxTest::CapturedText(),
            "#error(A200D010h):\n-#internal process\n#simulation will be finished\n"
            " #inconsistent module tree\n ##abort\n");
}

TEST_F(ModuleTest, VariableListSkipsStoragelessAndFilters) {
  TKxModule* t = Scope("top");
  TKxVar* bare = new TKxVar;
  owned.push_back(bare);
  // This variable was never declared and has no storage. Walking the list passes over it, yet the
  // module's variable count of 3 still includes it.
  t->Variables(kVariablesPush, bare);
  TKxVar* ev = new TKxVar;
  ev->DeclareEvent("ev");
  t->Variables(kVariablesPush, ev);
  owned.push_back(ev);
  TKxVar* r = Var(t, "r", 8);
  Up();
  // List order: r, ev, bare (pushed onto the front).
  EXPECT_EQ(t->Variables(kVariablesNext, nullptr), r);
  EXPECT_EQ(t->Variables(kVariablesNext, r), ev);
  EXPECT_EQ(t->Variables(kVariablesNext, ev), nullptr);
  // 0x1400 and 0x1200 are the kind bits of an event and of a reg in a variable's flags. With a
  // filter the walk from null gives the first variable that fits, so 0x1400 passes over r and
  // stops at ev.
  EXPECT_EQ(t->Variables(0x1400, nullptr), ev);
  EXPECT_EQ(t->Variables(0x1200, nullptr), r);
  EXPECT_EQ(t->Variables(0x10000000, nullptr), r);
  EXPECT_EQ(t->GetValue(kModuleVariableCount), 3);
}

TEST_F(ModuleTest, FindVariableInFallsBackToDummy) {
  TKxModule* t = Scope("top");
  Up();
  KelvoxTest::ClearCaptured();
  TKxVar* dummy = top->FindVariableIn(t, "nothing", false);
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(dummy->width, 1u);
  EXPECT_EQ(dummy->data->GetBit(0), 2u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #can't find variable: nothing\n ##returned variable is not correct\n"),
            std::string::npos);
  EXPECT_EQ(top->FindVariableIn(t, "nothing", true), nullptr);
}

TEST_F(ModuleTest, ClearTreeKeepsBusesAndVariables) {
  TKxModule* t = Scope("top");
  TKxVar* x = Var(t, "x");
  Up();
  // Clearing empties the tree but does not delete the variables: x loses its holder and can still
  // be asked for its name.
  top->ClearTree();
  EXPECT_EQ(top->first_child, nullptr);
  EXPECT_EQ(top->FindModule("top"), nullptr);
  EXPECT_EQ(x->holder, nullptr);
  EXPECT_STREQ(x->GetString(kVarName), "x");
  (void)t;
}

TEST_F(ModuleTest, ComputePrecisionTakesTheSmallest) {
  TKxModule* t = Scope("top");
  t->precision = -12;
  TKxModule* u = Scope("u");
  // 99 is not accepted as a precision. The walk replaces it with the simulator's default in the
  // module itself, and the result stays at t's -12, the smaller exponent.
  u->precision = 99;
  Up();
  Up();
  int out = 0;
  top->ComputePrecision(out);
  EXPECT_EQ(out, -12);
  EXPECT_EQ(u->precision, gKxSim->default_precision);
}

// Trees far deeper and wider than a stack of recursive calls allows: the
// walks and the clearing must not recurse per module, and children keep
// the order they were added in.
TEST_F(ModuleTest, DeepAndWideTreesAreWalkedAndCleared) {
  constexpr int kCount = 300000;
  // The first loop nests each scope in the one before, 300000 levels deep, and as many closes lead
  // back to the top. The siblings then follow beside the chain's head, which gives the top 300001
  // children.
  TKxModule* first = Scope("chain");
  for (int i = 1; i < kCount; ++i) Scope("chain");
  for (int i = 0; i < kCount; ++i) Up();
  for (int i = 0; i < kCount; ++i) {
    Scope("sibling");
    Up();
  }
  int visited = 0;
  TKxModule* last = nullptr;
  for (TKxModule* m = top->first_child; m; m = m->next_sibling) {
    ++visited;
    last = m;
  }
  EXPECT_EQ(top->first_child, first);
  EXPECT_EQ(visited, kCount + 1);
  Scope("after");
  Up();
  EXPECT_EQ(last->next_sibling, top->FindModule("after"));
  int out = 0;
  top->ComputePrecision(out);
  top->ClearTree();
  EXPECT_EQ(top->first_child, nullptr);

  // After the clearing, new children start a fresh list.
  TKxModule* a = Scope("a");
  Scope("a1");
  Up();
  Up();
  TKxModule* b = Scope("b");
  Up();
  // A tail left over from the cleared list would show here: a has to become the first child again,
  // and b has to follow it directly.
  EXPECT_EQ(top->first_child, a);
  EXPECT_EQ(a->next_sibling, b);
  EXPECT_EQ(b->next_sibling, nullptr);
}

// The dump's scopes, made in the top's index as the VCD reader makes them,
// are found again by parent, kind and name, also once the index gave its
// table back at the end of the definitions, and show the names it keeps.
TEST_F(ModuleTest, ScopeIndexFindsItsScopesAfterForgettingPlaces) {
  TKxScopeIndex& index = top->named_scopes;
  // The lookup comes before the making, so a name already filed under the same parent and kind is
  // entered again instead of doubled. The place it returns for a miss is handed on to File, which
  // saves a second search.
  auto open = [&](const char* name, uint32_t kind) {
    const TKxScopeIndex::TPlace place = index.Find(top->under_construction, kind, {}, name);
    if (place.module) {
      top->under_construction = place.module;
      return place.module;
    }
    TKxModule* m = index.Make(name);
    // The low 20 bits of the kind word are kept and the kind is put in above them. It must be set
    // before File, since the index tells scopes apart by kind as well: "x" exists in a both as an
    // instance and as a task.
    m->SetValue(kModuleKind, static_cast<int>((static_cast<uint32_t>(m->GetValue(kModuleKind)) & 0xFFFFF) | kind));
    index.File(m, place);
    return m;
  };
  constexpr uint32_t kTask = kModuleTask;
  TKxModule* a = open("a", kModuleInstance);
  TKxModule* a_x = open("x", kModuleInstance);
  Up();
  TKxModule* a_x_task = open("x", kTask);
  Up();
  Up();
  TKxModule* b = open("b", kModuleInstance);
  TKxModule* b_x = open("x", kModuleInstance);
  Up();
  TKxModule* unnamed = open("", kModuleInstance);
  Up();
  Up();
  const struct {
    std::vector<const char*> path;
    uint32_t kind;
    TKxModule* want;
  } cases[] = {
      {{"a"}, kModuleInstance, a},      {{"a", "x"}, kModuleInstance, a_x}, {{"a", "x"}, kTask, a_x_task},
      {{"b"}, kModuleInstance, b},      {{"b", "x"}, kModuleInstance, b_x}, {{"b", ""}, kModuleInstance, unnamed},
      {{"b", "y"}, kModuleInstance, nullptr}, {{"c"}, kModuleInstance, nullptr},
  };
  // The same questions are asked with the table in place and again without it. Parents are looked
  // up one step at a time, so a wrong answer for an inner scope would also spoil the cases below
  // it.
  for (bool forgotten : {false, true}) {
    if (forgotten) index.ForgetPlaces();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.path.back()) + (forgotten ? " after forgetting" : ""));
      const TKxModule* parent = top;
      for (std::size_t i = 0; i + 1 < c.path.size(); ++i)
        parent = index.Find(parent, kModuleInstance, {}, c.path[i]).module;
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(index.Find(parent, c.kind, {}, c.path.back()).module, c.want);
    }
  }
  TKxModule* c = open("c", kModuleInstance);
  Up();
  EXPECT_EQ(index.Find(top, kModuleInstance, {}, "c").module, c);
  // The seven are a, its two x scopes, b, its x, the unnamed scope and c. The last was added after
  // the table was given back, so filing has to work in that state too.
  EXPECT_EQ(index.Size(), 7u);
  EXPECT_STREQ(a_x->GetString(kModuleTextName), "x");
  EXPECT_STREQ(unnamed->GetString(kModuleTextName), "");
  // The module refers to the name text held by the index and has no copy of its own.
  EXPECT_FALSE(a->path.Owned());
  EXPECT_STREQ(a_x_task->GetString(kModuleKind), "task");
}

}  // namespace
