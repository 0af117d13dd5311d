// The program's own settings that the page shows (its web site, its support address, the host of
// the default command station): asked once at start; the built-in values stand in until then.
import { create } from 'zustand';

import { invoke as bridgeInvoke } from './bridge';

export interface ProgramSettings {
  webSite: string;
  supportEmail: string;
  defaultStationHost: string;
}

export const BUILT_IN_SETTINGS: ProgramSettings = {
  webSite: 'https://velmora.app',
  supportEmail: 'support@velmora.app',
  defaultStationHost: '192.168.0.111',
};

const text = (value: unknown, fallback: string) => (typeof value === 'string' && value.trim() !== '' ? value.trim() : fallback);

/** The settings of the program's answer; a member missing or empty keeps its built-in value. */
export function programSettingsOf(reply: unknown): ProgramSettings {
  const r = (reply && typeof reply === 'object' ? reply : {}) as Record<string, unknown>;
  return {
    webSite: text(r.web_site, BUILT_IN_SETTINGS.webSite).replace(/\/+$/, ''),
    supportEmail: text(r.support_email, BUILT_IN_SETTINGS.supportEmail),
    defaultStationHost: text(r.default_station_host, BUILT_IN_SETTINGS.defaultStationHost),
  };
}

export const useProgramSettings = create<ProgramSettings>()(() => BUILT_IN_SETTINGS);

export async function loadProgramSettings(invoke: typeof bridgeInvoke = bridgeInvoke): Promise<void> {
  try {
    useProgramSettings.setState(programSettingsOf(await invoke('get_program_settings')));
  } catch (failure) {
    console.error('Failed to read the program settings:', failure);
  }
}
