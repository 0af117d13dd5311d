#pragma once

// Putting a train on the network through one of its locomotives. The console places trains
// through the same operations.

#include <expected>
#include <optional>

#include "base/i18n_message.hpp"
#include "project/entity_manager.hpp"
#include "project/infrastructure.hpp"
#include "project/project.hpp"
#include "project/rolling_stock.hpp"

namespace velmora {

// Whether train `train` may stand with its front at `front`, facing `forward_direction`. With
// `check` off (outside the Auto interaction mode) any place is accepted; with it on, the blocks
// under the new extent must be neither reserved by another train nor occupied (unless the
// train covers them already), and no other train may cover any of the same track.
std::expected<void, I18nMessage> validate_locomotive_placement(TrainID train, const NetworkPosition& front,
                                                               bool forward_direction, const Infrastructure& infra,
                                                               const EntityManager<Train>& trains, bool check);

// Places the train that holds the locomotive so that the locomotive's middle stands at
// `position` facing `forward`: the train is stopped, trusted, reserves every block under it and
// occupies the block under its front, which is the result (a copy; none outside every block).
// It takes the project lock itself; callers must not hold it.
std::expected<std::optional<Block>, I18nMessage> assign_locomotive_at(SharedProject& shared, LocomotiveID locomotive,
                                                                      const NetworkPosition& position, bool forward);

}  // namespace velmora
