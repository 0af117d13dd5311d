// @vitest-environment jsdom
import { act, cleanup, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createBridge, useBridge } from '../../state/bridge';
import { renderInEditor } from '../../state/edit/renderInEditor';
import { applyUpdate, resetMirror } from '../../state/mirror';
import { BlockList, SensorList, TrainList } from './lists';

beforeEach(() => {
  resetMirror();
  useBridge(createBridge({ post: async () => ({ ok: true, value: null }) }));
});
afterEach(() => cleanup());

// The cards read the names of other entities through selectors of their own: a change of the
// named entity alone must still reach the card that names it.
describe('a card naming another entity follows that entity', () => {
  it.each<[string, () => ReactElement, [string, unknown][], [string, unknown], string]>([
    [
      'a sensor names its block',
      () => <SensorList />,
      [['infra.blocks.entities.2', { id: 2, name: 'Yard' }], ['infra.sensors.entities.5', { id: 5, block_id: 2 }]],
      ['infra.blocks.entities.2', { id: 2, name: 'Platform' }],
      'Platform',
    ],
    [
      'a block names the train that holds it',
      () => <BlockList />,
      [['trains.entities.7', { id: 7, name: 'Express' }], ['infra.blocks.entities.2', { id: 2, name: 'Yard', reserved_by: 7 }]],
      ['trains.entities.7', { id: 7, name: 'Night mail' }],
      'Night mail',
    ],
    [
      'a train names its locomotive',
      () => <TrainList />,
      [['locomotives.entities.3', { id: 3, name: 'Ceres' }], ['trains.entities.7', { id: 7, name: 'Express', composition: [{ type: 'Locomotive', id: 3 }] }]],
      ['locomotives.entities.3', { id: 3, name: 'Vesta' }],
      'Vesta',
    ],
  ])('%s', async (_, list, before, change, shown) => {
    before.forEach(([path, value]) => applyUpdate(path, value));
    await renderInEditor(list());
    expect(screen.queryByText(new RegExp(shown))).toBeNull();
    await act(async () => applyUpdate(...change));
    expect(screen.getByText(new RegExp(shown))).toBeDefined();
  });

  it('draws the first rows of a list far longer than a sidebar before it knows where it is', async () => {
    for (let id = 1; id <= 300; id += 1) applyUpdate(`infra.sensors.entities.${id}`, { id });
    await renderInEditor(<SensorList />);
    const drawn = document.querySelectorAll('.sensor-card').length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(300);
  });
});
