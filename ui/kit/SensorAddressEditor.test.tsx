// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { defaultSensorAddress, freshAddress, type SensorAddress } from './sensorAddress';
import { SensorAddressEditor } from './SensorAddressEditor';
import { renderWithTexts } from './testing';

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

describe('a new sensor', () => {
  it('starts with the kind of the newest sensor and the numbers last entered', () => {
    const sensors = {
      2: { id: 2, address: { type: 'S88', module: 3, port: 5 } },
      1: { id: 1, address: { type: 'Wio', node: 1, pin: 1 } },
    };
    expect(defaultSensorAddress(sensors)).toEqual({ type: 'S88', module: 1, port: 1 });
    localStorage.setItem('last_s88_module', '3');
    localStorage.setItem('last_s88_port', '5');
    expect(defaultSensorAddress(sensors)).toEqual({ type: 'S88', module: 3, port: 5 });
  });

  it.each([
    [{}, null],
    [{ 4: { id: 4, address: { type: 'Dcc' } } }, null],
  ])('has no source to start with in %j', (sensors, expected) => {
    expect(defaultSensorAddress(sensors)).toEqual(expected);
  });

  it('clamps stored numbers into the range and ignores what is no number', () => {
    localStorage.setItem('last_rbus_address', '99');
    localStorage.setItem('last_rbus_input', 'x');
    expect(freshAddress('RBus')).toEqual({ type: 'RBus', address: 20, input: 1 });
  });
});

describe('SensorAddressEditor', () => {
  function Editor({ start, onValidity }: { start: SensorAddress | null; onValidity: (v: boolean) => void }) {
    const [address, setAddress] = useState<SensorAddress | null>(start);
    const [inverted, setInverted] = useState(false);
    return (
      <>
        <SensorAddressEditor
          address={address}
          onChangeAddress={setAddress}
          inverted={inverted}
          onChangeInverted={setInverted}
          onValidityChange={onValidity}
        />
        <output data-testid="address">{JSON.stringify(address)}</output>
      </>
    );
  }
  const shown = () => JSON.parse(screen.getByTestId('address').textContent ?? 'null');

  it('asks for a source, then numbers it from what was entered last', async () => {
    localStorage.setItem('last_wio_node', '7');
    const onValidity = vi.fn();
    await renderWithTexts(<Editor start={null} onValidity={onValidity} />);
    expect(screen.getByText('Choose the source of the sensor.')).toBeDefined();
    expect(onValidity).toHaveBeenLastCalledWith(false);
    fireEvent.click(screen.getByRole('combobox'));
    fireEvent.click(screen.getByText('WIO'));
    expect(shown()).toEqual({ type: 'Wio', node: 7, pin: 0 });
    expect(onValidity).toHaveBeenLastCalledWith(true);
  });

  it('refuses a number out of its range, and remembers an accepted one', async () => {
    const onValidity = vi.fn();
    await renderWithTexts(<Editor start={{ type: 'RBus', address: 2, input: 3 }} onValidity={onValidity} />);
    const module = screen.getByTestId('sensor-address-address');
    fireEvent.focus(module);
    fireEvent.change(module, { target: { value: '25' } });
    expect(screen.getByText('The module goes from 1 to 20.')).toBeDefined();
    expect(onValidity).toHaveBeenLastCalledWith(false);
    expect(shown()).toEqual({ type: 'RBus', address: 2, input: 3 });
    fireEvent.change(module, { target: { value: '12' } });
    expect(shown()).toEqual({ type: 'RBus', address: 12, input: 3 });
    expect(localStorage.getItem('last_rbus_address')).toBe('12');
    expect(onValidity).toHaveBeenLastCalledWith(true);
    expect(screen.getByRole('button', { name: 'R-Bus (Z21)' })).toBeDefined();
  });

  it('marks a stored address whose number is out of range', async () => {
    await renderWithTexts(<Editor start={{ type: 'RS', module: 200, input: 1 }} onValidity={() => {}} />);
    expect(screen.getByText('The module goes from 1 to 128.')).toBeDefined();
  });
});
