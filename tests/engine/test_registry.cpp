// The registry: fields of every kind read and written by name, class-wide fields, lookups through base
// classes, and the errors a scene file or script gets for names and values that do not fit.

#include "tests/engine/core_test_support.hpp"

namespace lp::test {
namespace {

// The registered base class. Its wheels and Honk are reached by name through the derived bus,
// which does not register them again.
class TestVehicle : public Behaviour {
 public:
  int wheels = 4;
  void Honk() { ++honks; }
  // Not registered: the tests read it directly to see whether Honk really ran.
  int honks = 0;
};

// Has a field for each kind of value the tests write by name: plain values, an event, references,
// lists and two class-wide fields.
class TestBus : public TestVehicle {
 public:
  bool doors_open = false;
  int seats = 0;
  float speed = 0;
  std::string route;
  Vec3 stop{0, 0, 0};
  Color paint;
  Event on_arrival;
  Ref<GameObject> depot;
  // Accepts only a TestRecorder, although values carry component references as plain Behaviour
  // references. Writing the field therefore has to check the actual type of the component.
  Ref<TestRecorder> driver;
  std::vector<int> timetable;
  std::vector<std::string> stops;
  std::vector<Ref<TestRecorder>> passengers;
  // Belongs to the class and outlives the engine of a single test, so a test that writes it must
  // put it back.
  static int buses_built;
  static std::vector<std::string> routes;
};
int TestBus::buses_built = 0;
std::vector<std::string> TestBus::routes;

// A component the scenes can reference but not create: it needs a constructor argument.
class TestSign : public Behaviour {
 public:
  // With no default constructor the registry has no way to build one, so creating it from a scene
  // is an error, while code can still add it with its text.
  explicit TestSign(std::string text) : text(std::move(text)) {}
  std::string text;
};

// A class that cannot work without its door and two lifts.
class TestGarage : public Behaviour {
 public:
  Ref<GameObject> door;
  std::vector<Ref<GameObject>> lifts;
  std::string sign;
};

// The registry is global and a second registration of a class is an error. The static local makes
// the lambda run once per process, however many tests call this function.
void register_registry_test_classes() {
  static const bool done = [] {
    register_core_test_classes();
    Registry& r = Registry::global();
    // The class info is kept because the bus names it as its base, so the vehicle has to be
    // registered first.
    const ClassInfo& vehicle = r.add<TestVehicle>("TestVehicle")
                                   .field("wheels", &TestVehicle::wheels)
                                   .method("Honk", &TestVehicle::Honk)
                                   .info();
    r.add<TestBus>("TestBus")
        .base(vehicle)
        .field("doors_open", &TestBus::doors_open)
        .field("seats", &TestBus::seats)
        .field("speed", &TestBus::speed)
        .field("route", &TestBus::route)
        .field("stop", &TestBus::stop)
        .field("paint", &TestBus::paint)
        .field("on_arrival", &TestBus::on_arrival)
        .field("depot", &TestBus::depot)
        .field("driver", &TestBus::driver)
        .field("timetable", &TestBus::timetable)
        .field("stops", &TestBus::stops)
        .field("passengers", &TestBus::passengers)
        .static_field("buses_built", &TestBus::buses_built)
        .static_field("routes", &TestBus::routes);
    r.add<TestSign>("TestSign").field("text", &TestSign::text);
    // A call to required() applies to the field named just before it. With a number, it sets the
    // least count of entries a list must hold, here two lifts; sign stays optional.
    r.add<TestGarage>("TestGarage")
        .field("door", &TestGarage::door)
        .required()
        .field("lifts", &TestGarage::lifts)
        .required(2)
        .field("sign", &TestGarage::sign);
    return true;
  }();
  (void)done;
}

class RegistryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    register_registry_test_classes();
  }
  const ClassInfo& bus_class() { return Registry::global().get("TestBus"); }
  // A value holds either one scalar or a list of them. These two helpers fill one side and leave
  // the other empty.
  static Value one(Scalar s) { return Value{std::move(s), {}}; }
  static Value many(std::vector<Scalar> s) { return Value{{}, std::move(s)}; }
  // Returns the message of a registry error so that a table can compare it as text. Exceptions of
  // other types are not caught and fail the test by themselves.
  static std::string error_of(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const RegistryError& e) {
      return e.what();
    }
    return "(no error)";
  }
};

// The find functions answer an unknown name with null, while get and the direct member lookups
// throw.
TEST_F(RegistryTest, UnknownNamesAreErrorsThatNameClassAndMember) {
  const Registry& r = Registry::global();
  EXPECT_EQ(r.find("TestTram"), nullptr);
  EXPECT_EQ(error_of([&] { r.get("TestTram"); }), "no class named 'TestTram' is registered");
  const ClassInfo& bus = bus_class();
  EXPECT_EQ(error_of([&] { bus.field("colour"); }), "class 'TestBus' has no field 'colour'");
  // The bus does have a field named seats, but it belongs to each object; the class-wide lookup
  // must not fall back to it.
  EXPECT_EQ(error_of([&] { bus.static_field("seats"); }), "class 'TestBus' has no class-wide field 'seats'");
  EXPECT_EQ(error_of([&] { bus.method("Fly"); }), "class 'TestBus' has no method 'Fly'");
  EXPECT_EQ(bus.find_routine("Drive"), nullptr);
  // The class was registered by SetUp, so this second attempt must throw.
  EXPECT_EQ(error_of([&] { Registry::global().add<TestBus>("TestBus"); }), "class 'TestBus' is registered twice");
  EXPECT_EQ(error_of([&] { r.create(r.get("TestSign")); }), "class 'TestSign' cannot be created from a scene");
}

TEST_F(RegistryTest, MembersOfTheBaseClassAreFoundThroughTheDerivedOne) {
  const ClassInfo& bus = bus_class();
  const ClassInfo& vehicle = Registry::global().get("TestVehicle");
  EXPECT_TRUE(bus.derives_from(vehicle));
  EXPECT_FALSE(vehicle.derives_from(bus));
  // Looking up by C++ type and by name must lead to the same info object, hence the comparison of
  // addresses.
  EXPECT_EQ(Registry::global().find(typeid(TestBus)), &bus);

  GameObject& o = m_engine.create_object("Bus");
  // Here the component is built from its class info alone, the way a scene would do it, so only a
  // Behaviour reference comes back.
  Behaviour& b = o.add_component(bus);
  EXPECT_EQ(b.class_info(), &bus);
  EXPECT_EQ(b.class_name(), "TestBus");
  EXPECT_EQ(o.get_component(vehicle), &b) << "a component of a derived class is found by its base";
  // wheels was registered on the vehicle through a member pointer of that class; setting it
  // through the bus's info must still reach the right place in the derived object.
  bus.field("wheels").set(&b, one(6));
  EXPECT_EQ(static_cast<TestBus&>(b).wheels, 6);
  EXPECT_TRUE(m_engine.call_method(b, bus.method("Honk"), std::monostate{}));
  EXPECT_EQ(static_cast<TestBus&>(b).honks, 1);
}

TEST_F(RegistryTest, FieldsOfEveryKindAreWrittenAndReadByName) {
  GameObject& o = m_engine.create_object("Bus");
  auto& bus = *o.add_component<TestBus>();
  GameObject& depot = m_engine.create_object("Depot");
  auto& driver = recorder(m_engine.create_object("Driver"), "driver");
  auto& rider = recorder(m_engine.create_object("Rider"), "rider");
  Event arrival;
  // The binding has no method. It is never invoked here, and the row below only checks that one
  // binding arrived.
  arrival.bindings.push_back({Ref<GameObject>(&depot), &Registry::global().get("TestRecorder"), nullptr, ""});

  // The check captures the live bus by reference and looks at its state after the write, not at
  // the value that was passed.
  struct Case {
    std::string field;
    Value value;
    std::function<bool()> holds;
  };
  // The rows share one bus and their order matters: depot, driver and timetable are filled first
  // and emptied by a later row, so the emptying has something to remove. An object reference is
  // emptied by a value that holds nothing, a component reference by an empty Behaviour reference.
  const std::vector<Case> cases{
      {"doors_open", one(true), [&] { return bus.doors_open; }},
      {"seats", one(42), [&] { return bus.seats == 42; }},
      {"speed", one(12.5f), [&] { return bus.speed == 12.5f; }},
      {"speed", one(3), [&] { return bus.speed == 3.0f; }},  // an int is a fine float
      {"route", one(std::string("Harbour")), [&] { return bus.route == "Harbour"; }},
      {"stop", one(Vec3(1, 2, 3)), [&] { return bus.stop == Vec3(1, 2, 3); }},
      {"paint", one(Color{1, 0.5f, 0, 1}),
       [&] {
         return bus.paint == Color{1, 0.5f, 0, 1};
       }},
      {"on_arrival", one(arrival), [&] { return bus.on_arrival.bindings.size() == 1; }},
      {"depot", one(Ref<GameObject>(&depot)), [&] { return bus.depot.get() == &depot; }},
      {"depot", one(std::monostate{}), [&] { return bus.depot.get() == nullptr; }},
      {"driver", one(Ref<Behaviour>(&driver)), [&] { return bus.driver.get() == &driver; }},
      {"driver", one(Ref<Behaviour>()), [&] { return bus.driver.get() == nullptr; }},
      {"timetable", many({7, 8, 9}),
       [&] {
         return bus.timetable == std::vector<int>{7, 8, 9};
       }},
      {"timetable", many({}), [&] { return bus.timetable.empty(); }},
      {"stops", many({std::string("A"), std::string("B")}),
       [&] {
         return bus.stops == std::vector<std::string>{"A", "B"};
       }},
      {"passengers", many({Ref<Behaviour>(&rider), Ref<Behaviour>(&driver)}),
       [&] { return bus.passengers.size() == 2 && bus.passengers[0].get() == &rider; }},
  };
  const ClassInfo& info = bus_class();
  for (const Case& c : cases) {
    const FieldInfo& f = info.field(c.field);
    f.set(&bus, c.value);
    EXPECT_TRUE(c.holds()) << c.field;
    // What is read back writes the same state again.
    f.set(&bus, f.get(&bus));
    EXPECT_TRUE(c.holds()) << c.field << " read back";
  }
  EXPECT_EQ(info.field("driver").kind, ValueKind::Component);
  // For a list, the reference type is that of its entries, not of the vector.
  EXPECT_EQ(info.field("passengers").ref_type, std::type_index(typeid(TestRecorder)));
  EXPECT_TRUE(info.field("passengers").array);
  // pick finds the component on an object that suits the field's type. The depot has no recorder,
  // so the answer is null and not an error.
  EXPECT_EQ(info.field("driver").pick(driver.game_object()), &driver);
  EXPECT_EQ(info.field("driver").pick(depot), nullptr);
}

TEST_F(RegistryTest, ValuesOfTheWrongKindAreErrorsThatNameTheField) {
  GameObject& o = m_engine.create_object("Bus");
  auto& bus = *o.add_component<TestBus>();
  // A sign is a Behaviour but not a TestRecorder, so it has the right kind for the driver field
  // and still the wrong type.
  auto& sign = *m_engine.create_object("Sign").add_component<TestSign>("STOP");
  const ClassInfo& info = bus_class();
  struct Case {
    std::string field;
    Value value;
    std::string error;
  };
  // An int is accepted for a float, but nothing is converted the other way: 2.5 does not become 2
  // seats, and 1 is not a bool. One bad entry is enough to refuse a whole list.
  const std::vector<Case> cases{
      {"seats", one(2.5f), "field 'seats' takes a value of kind int"},
      {"doors_open", one(1), "field 'doors_open' takes a value of kind bool"},
      {"route", one(std::monostate{}), "field 'route' takes a value of kind string"},
      {"stop", one(Color{}), "field 'stop' takes a value of kind vector"},
      {"depot", one(Ref<Behaviour>(&sign)), "field 'depot' takes a value of kind object reference"},
      {"driver", one(Ref<Behaviour>(&sign)), "field 'driver' takes a value of kind component reference"},
      {"driver", one(Ref<GameObject>(&o)), "field 'driver' takes a value of kind component reference"},
      {"timetable", many({1, std::string("two")}), "field 'timetable' takes a value of kind int"},
      {"passengers", many({Ref<Behaviour>(&sign)}), "field 'passengers' takes a value of kind component reference"},
  };
  // Known starting values, so that the checks after the loop can tell whether a refused write
  // changed them.
  bus.seats = 5;
  bus.timetable = {1};
  for (const Case& c : cases) EXPECT_EQ(error_of([&] { info.field(c.field).set(&bus, c.value); }), c.error) << c.field;
  EXPECT_EQ(bus.seats, 5);
  EXPECT_EQ(bus.timetable, std::vector<int>{1}) << "a failed write leaves the field as it was";
}

TEST_F(RegistryTest, ClassWideFieldsNeedNoInstance) {
  const ClassInfo& info = bus_class();
  const FieldInfo& built = info.static_field("buses_built");
  EXPECT_TRUE(built.is_static);
  EXPECT_EQ(info.find_field("buses_built"), nullptr) << "class-wide fields are not per-object fields";
  // No object is needed for a class-wide field, so null is passed for both writing and reading.
  built.set(nullptr, one(3));
  EXPECT_EQ(TestBus::buses_built, 3);
  EXPECT_EQ(std::get<int>(built.get(nullptr).one), 3);
  info.static_field("routes").set(nullptr, many({std::string("North"), std::string("South")}));
  EXPECT_EQ(TestBus::routes, (std::vector<std::string>{"North", "South"}));
  EXPECT_EQ(error_of([&] { built.set(nullptr, one(std::string("three"))); }),
            "field 'buses_built' takes a value of kind int");
  // Statics keep their values after the test ends; resetting them keeps this test from affecting
  // others in the same process.
  TestBus::buses_built = 0;
  TestBus::routes.clear();
}

TEST_F(RegistryTest, RequiredFieldsSayWhatIsMissing) {
  const ClassInfo& info = Registry::global().get("TestGarage");
  GameObject& a = engine().create_object("A");
  GameObject& b = engine().create_object("B");
  struct Case {
    Ref<GameObject> door;
    std::vector<Ref<GameObject>> lifts;
    const char* door_fault;
    const char* lifts_fault;
  };
  // Entries are counted from 0, so "entry 1" in the third row is the second lift. The last row
  // shows that the number is a minimum and that the same object may appear twice.
  const Case cases[] = {
      {{}, {}, "is not set", "holds 0 entries, 2 are needed"},
      {Ref<GameObject>(&a), {Ref<GameObject>(&a)}, "", "holds 1 entry, 2 are needed"},
      {Ref<GameObject>(&a), {Ref<GameObject>(&a), {}}, "", "entry 1 is not set"},
      {Ref<GameObject>(&a), {Ref<GameObject>(&a), Ref<GameObject>(&b), Ref<GameObject>(&b)}, "", ""},
  };
  for (const Case& c : cases) {
    // The garage is attached to no object: the check only looks at the fields of the instance it
    // is given.
    TestGarage garage;
    garage.door = c.door;
    garage.lifts = c.lifts;
    EXPECT_EQ(required_field_fault(garage, info.field("door")), c.door_fault);
    EXPECT_EQ(required_field_fault(garage, info.field("lifts")), c.lifts_fault);
    EXPECT_EQ(required_field_fault(garage, info.field("sign")), "") << "a field not marked required is never a fault";
  }
}

TEST_F(RegistryTest, ArgumentsAreParsedByTheMethodsKind) {
  struct Good {
    ArgKind kind;
    std::string text;
    Scalar expected;
  };
  // Empty text is a fine string and the right form for a method without argument. "3" becomes a
  // float when the method takes a float, not an int.
  const std::vector<Good> good{
      {ArgKind::None, "", std::monostate{}}, {ArgKind::Bool, "true", true},
      {ArgKind::Bool, "0", false},           {ArgKind::Int, "-12", -12},
      {ArgKind::Float, "2.5", 2.5f},         {ArgKind::Float, "3", 3.0f},
      {ArgKind::String, "", std::string()},  {ArgKind::String, "a b", std::string("a b")},
  };
  auto same = [](const Scalar& a, const Scalar& b) {
    // Comparing the held types first makes an int 3 differ from a float 3, and it keeps the
    // std::get calls below from throwing on a mismatch.
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<bool>(&a)) return *x == std::get<bool>(b);
    if (const auto* x = std::get_if<int>(&a)) return *x == std::get<int>(b);
    if (const auto* x = std::get_if<float>(&a)) return *x == std::get<float>(b);
    if (const auto* x = std::get_if<std::string>(&a)) return *x == std::get<std::string>(b);
    // Two empty values are equal. Kinds that have no comparison above, such as a vector, count as
    // different.
    return std::holds_alternative<std::monostate>(a);
  };
  for (const Good& g : good) EXPECT_TRUE(same(parse_argument(g.kind, g.text), g.expected)) << g.text;

  struct Bad {
    ArgKind kind;
    std::string text;
    std::string error;
  };
  // The whole text must be used up, so "12abc" is no int. Numbers outside the type's range are
  // refused instead of clipped: 99999999999 is more than a 32-bit int holds, and 1e99 is beyond
  // the largest float, about 3.4e38. "nan" is refused although the standard parsing functions read
  // it.
  const std::vector<Bad> bad{
      {ArgKind::None, "x", "the method takes no argument, but was given 'x'"},
      {ArgKind::Bool, "yes", "'yes' is not a bool argument"},
      {ArgKind::Int, "", "'' is not an int argument"},
      {ArgKind::Int, "12abc", "'12abc' is not an int argument"},
      {ArgKind::Int, "1.5", "'1.5' is not an int argument"},
      {ArgKind::Int, "99999999999", "'99999999999' is not an int argument"},
      {ArgKind::Float, "fast", "'fast' is not a float argument"},
      {ArgKind::Float, "nan", "'nan' is not a float argument"},
      {ArgKind::Float, "1e99", "'1e99' is not a float argument"},
  };
  for (const Bad& b : bad) EXPECT_EQ(error_of([&] { parse_argument(b.kind, b.text); }), b.error) << b.text;
}

}  // namespace
}  // namespace lp::test
