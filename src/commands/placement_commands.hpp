#pragma once

// Putting a train on the network through one of its locomotives. The console places trains
// through the same operations.

#include <expected>
#include <optional>

#include "base/i18n_message.hpp"
#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/project.hpp"
#include "model/rolling_stock.hpp"
#include "services/console_operations.hpp"

namespace velmora {

// Whether train `train` may stand with its front at `front`, facing `forward_direction`. With
// `check` off (outside the Auto interaction mode) any place is accepted; with it on, the blocks
// under the new extent must be neither reserved by another train nor occupied (unless the
// train covers them already), and no other train may cover any of the same track.
std::expected<void, I18nMessage> validate_locomotive_placement(TrainID train, const NetworkPosition& front,
                                                               bool forward_direction, const Infrastructure& infra,
                                                               const EntityManager<Train>& trains, bool check);

}  // namespace velmora
