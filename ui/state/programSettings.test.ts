import { describe, expect, it } from 'vitest';

import { BUILT_IN_SETTINGS, programSettingsOf } from './programSettings';

describe('the program settings the page shows', () => {
  it.each([
    ['as the program gives them', { web_site: 'https://mirror.example/', support_email: 'help@mirror.example', default_station_host: '10.0.0.9' }, { webSite: 'https://mirror.example', supportEmail: 'help@mirror.example', defaultStationHost: '10.0.0.9' }],
    ['the built-in ones for members missing, empty or not text', { web_site: '', support_email: 7, default_station_host: '  ' }, BUILT_IN_SETTINGS],
    ['the built-in ones without an answer', null, BUILT_IN_SETTINGS],
  ])('are %s', (_, reply, expected) => {
    expect(programSettingsOf(reply)).toEqual(expected);
  });
});
