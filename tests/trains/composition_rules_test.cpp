/*
 * Checks which vehicles may form a train and what becomes of the trains when a locomotive is
 * removed. Validation is fed a table of compositions and returns either a translatable refusal or
 * the set of locomotive ids. Removal works on a Stock, whose listener records what is published,
 * so the tests can compare both the changed project and the messages sent about it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "model/project.hpp"
#include "trains/composition_rules.hpp"

namespace velmora {
namespace {

using namespace fixture;

Wagon wagon(double length) { return Wagon{{}, length, false}; }

TEST(ValidateTrainComposition, TheFirstFaultyVehicleDecides) {
    Project project = Project::make_new();
    const LocomotiveID a = project.locomotives.add(Locomotive{});
    const LocomotiveID b = project.locomotives.add(Locomotive{});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<Vehicle> composition;
        const char* refusal;  // null: accepted
    };
    // Vehicles are judged front to back, and the missing locomotive is reported only when no
    // single vehicle is at fault: a lone wagon of length 0 gives wagon_length, not no_locomotive.
    // A length has to be above 0, which NaN is not. The same locomotive counts as twice even when
    // its second entry has the other flag.
    const std::vector<Case> cases{
        {{}, "train.error.no_locomotive"},
        {{wagon(10.0)}, "train.error.no_locomotive"},
        {{wagon(0.0)}, "train.error.wagon_length"},
        {{LocomotiveVehicle{a, false}, wagon(0.0)}, "train.error.wagon_length"},
        {{LocomotiveVehicle{a, false}, wagon(nan)}, "train.error.wagon_length"},
        {{LocomotiveVehicle{a, false}, wagon(-1.0)}, "train.error.wagon_length"},
        {{LocomotiveVehicle{a, false}, LocomotiveVehicle{a, true}}, "train.error.locomotive_twice"},
        {{LocomotiveVehicle{99, false}}, "locomotive.error.loco_not_found"},
        {{wagon(0.0), LocomotiveVehicle{99, false}}, "train.error.wagon_length"},
        {{LocomotiveVehicle{a, false}, wagon(0.1)}, nullptr},
        {{wagon(5.0), LocomotiveVehicle{b, true}, LocomotiveVehicle{a, false}}, nullptr},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto result = validate_train_composition(project, cases[i].composition);
        if (cases[i].refusal == nullptr) {
            EXPECT_TRUE(result.has_value()) << "case " << i;
        } else {
            // This has to be an ASSERT, because reading error() from a result that holds a value
            // is undefined.
            ASSERT_FALSE(result.has_value()) << "case " << i;
            EXPECT_EQ(result.error(), (I18nMessage{cases[i].refusal, {}})) << "case " << i;
        }
    }
    // Relies on the accepted composition with both locomotives staying last in the table.
    EXPECT_EQ(*validate_train_composition(project, cases.back().composition),
              (std::unordered_set<LocomotiveID>{a, b}));
}

// Members are initialised in the order declared, so project must come before the listener and the
// ids that are made from it.
struct Stock {
    Project project = Project::make_new();
    std::shared_ptr<RecordingListener> listener = record(project.infra);
    LocomotiveID a = project.locomotives.add(Locomotive{});
    LocomotiveID b = project.locomotives.add(Locomotive{});
    TrainID train(std::vector<Vehicle> composition) {
        Train t;
        t.composition = std::move(composition);
        return project.trains.add(t);
    }
};

TEST(RemoveVehicleFromTrains, TheLastLocomotiveTakesItsTrainAlong) {
    Stock stock;
    const TrainID id = stock.train({wagon(10), LocomotiveVehicle{stock.a, false}, wagon(20), wagon(30)});
    BlockID reserved = stock.project.infra.blocks.add(Block{});
    stock.project.infra.blocks.find(reserved)->reserved_by = id;
    stock.project.supervisor.current_blocks[id] = reserved;

    remove_vehicle_from_trains(stock.project, stock.a);
    EXPECT_EQ(stock.project.trains.find(id), nullptr);
    ASSERT_FALSE(stock.listener->values.empty());
    // The deletion is published as null under the train's path. Only the last value is compared,
    // so others may precede it.
    EXPECT_EQ(stock.listener->values.back(), (std::pair<std::string, nlohmann::json>{
                                                 "trains.entities." + std::to_string(id), nullptr}));
    EXPECT_FALSE(stock.project.infra.blocks.find(reserved)->reserved_by) << "automatic operation forgets the train";
    EXPECT_FALSE(stock.project.supervisor.current_blocks.contains(id));
}

TEST(RemoveVehicleFromTrains, AnotherLocomotiveKeepsTheTrain) {
    Stock stock;
    const TrainID id = stock.train({LocomotiveVehicle{stock.a, false}, wagon(20), LocomotiveVehicle{stock.b, true}});
    remove_vehicle_from_trains(stock.project, stock.a);
    ASSERT_NE(stock.project.trains.find(id), nullptr);
    EXPECT_EQ(stock.project.trains.find(id)->composition,
              (std::vector<Vehicle>{wagon(20), LocomotiveVehicle{stock.b, true}}));
    ASSERT_EQ(stock.listener->values.size(), 1u);
    EXPECT_EQ(stock.listener->values[0].first, "trains.entities." + std::to_string(id));
    EXPECT_EQ(stock.listener->locomotive_views.size(), 1u);

    const auto events = stock.listener->events.size();
    // No train holds 42, so not even an unchanged train may be published again.
    remove_vehicle_from_trains(stock.project, 42);
    EXPECT_EQ(stock.listener->events.size(), events) << "a locomotive no train holds changes nothing";
}

}  // namespace
}  // namespace velmora
