#pragma once
// A lift car built in code for the lift tests: a body, two wheel groups and eight wheel parts, four columns
// with capsule colliders, the UP and DOWN buttons, and the lift that ties them. Raise movers go +1 (body) and
// +2 / -2 (right / left wheel parts), their lower partners the opposite way, so a full cycle returns home.
// Every mover starts switched off, as the game's scene has them.

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "game/lift/elevator.hpp"
#include "game/lift/movers.hpp"

namespace liftpark::test {

class LiftCar {
 public:
  static constexpr float k_body_speed = 1;
  static constexpr float k_wheel_speed = 2;

  lp::GameObject* root = nullptr;
  lp::GameObject* body = nullptr;
  std::vector<lp::GameObject*> right;  // RightTyres, Right_Front, Right_Rear, WheelFR, WheelRR
  std::vector<lp::GameObject*> left;   // LeftTyre, Left_Front, Left_Rear, WheelFL, WheelRL
  std::array<lp::GameObject*, 4> columns{};
  lp::GameObject* stand_up = nullptr;
  lp::GameObject* sit_down = nullptr;
  ElevatorScript_ZR61* lift = nullptr;

  explicit LiftCar(lp::Engine& engine) : m_engine(engine) {
    root = &engine.create_object("Lift car");
    body = &child("car1body");
    mover<LerpTwo_ZR61>(*body, k_body_speed);
    mover<SitDownLerp_ZR61>(*body, -k_body_speed);
    for (const char* name : {"righttyre", "Right_Front", "Right_Rear", "WheelFR", "WheelRR"}) {
      lp::GameObject& o = child(name);
      mover<RightTyreScript_ZR61>(o, k_wheel_speed);
      mover<SitDownRightTyres_ZR61>(o, -k_wheel_speed);
      right.push_back(&o);
    }
    for (const char* name : {"lefttyre", "Left_Front", "Left_Rear", "WheelFL", "WheelRL"}) {
      lp::GameObject& o = child(name);
      mover<LeftTyreScript_ZR61>(o, -k_wheel_speed);
      mover<SitDownleftTyres_ZR61>(o, k_wheel_speed);
      left.push_back(&o);
    }
    const char* column_names[] = {"CylinderLeftFront", "CylinderLeftRear", "CylinderRightFront", "CylinderRightRear"};
    for (int i = 0; i < 4; ++i) {
      columns[i] = &child(column_names[i]);
      columns[i]->add_component<lp::CapsuleCollider>()->is_trigger = true;
    }
    stand_up = &engine.create_object("StandUp");
    sit_down = &engine.create_object("SitDown");
    sit_down->set_active(false);

    lift = root->add_component<ElevatorScript_ZR61>();
    lift->LerpScript = body;
    lift->RightTyres = right[0];
    lift->Right_Front = right[1];
    lift->Right_Rear = right[2];
    lift->WheelFR = right[3];
    lift->WheelRR = right[4];
    lift->LeftTyre = left[0];
    lift->Left_Front = left[1];
    lift->Left_Rear = left[2];
    lift->WheelFL = left[3];
    lift->WheelRL = left[4];
    lift->CylinderLeftFront = columns[0];
    lift->CylinderLeftRear = columns[1];
    lift->CylinderRightFront = columns[2];
    lift->CylinderRightRear = columns[3];
    lift->StandUp = stand_up;
    lift->SitDown = sit_down;
  }

  lp::GameObject& child(const std::string& name) { return m_engine.create_object(name, root); }

  bool columns_shown() const {
    for (auto* c : columns)
      if (!c->active_self()) return false;
    return true;
  }
  bool columns_hidden() const {
    for (auto* c : columns)
      if (c->active_self()) return false;
    return true;
  }
  /** Whether every column's capsule is a trigger (`trigger`) or solid; a column without one is not counted. */
  bool columns_trigger(bool trigger) const {
    for (auto* c : columns)
      if (auto* capsule = c->get_component<lp::CapsuleCollider>(); capsule && capsule->is_trigger != trigger)
        return false;
    return true;
  }

 private:
  template <class M>
  static void mover(lp::GameObject& o, float speed) {
    auto* m = o.add_component<M>();
    m->speed = speed;
    m->set_enabled(false);
  }

  lp::Engine& m_engine;
};

}  // namespace liftpark::test
