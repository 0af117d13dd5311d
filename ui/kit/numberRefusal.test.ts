import { describe, expect, it } from 'vitest';

import { readNumberText, type NumberRules } from './numberRefusal';

const whole: NumberRules = { float: false, min: 1, max: 10239 };
const length: NumberRules = { float: true, min: 1, max: Infinity };
const below: NumberRules = { float: true, min: -Infinity, max: 30 };

describe('what a number field makes of its text', () => {
  it.each([
    ['an address within its bounds', '3', whole, { value: 3 }],
    ['the bounds themselves', '10239', whole, { value: 10239 }],
    ['an address above the highest', '20000', whole, { refusal: { key: 'between', min: 1, max: 10239 } }],
    ['an address of 0', '0', whole, { refusal: { key: 'between', min: 1, max: 10239 } }],
    ['a negative address', '-1', whole, { refusal: { key: 'between', min: 1, max: 10239 } }],
    ['a decimal in a whole field', '7.5', whole, { refusal: { key: 'whole' } }],
    ['letters', 'abc', whole, { refusal: { key: 'required' } }],
    ['an empty text', '  ', whole, { refusal: { key: 'required' } }],
    ['an empty text with an empty value', '', { ...whole, emptyValue: 0 }, { value: 0 }],
    ['a decimal length', ' 229.8 ', length, { value: 229.8 }],
    ['a length below its least', '0.5', length, { refusal: { key: 'at_least', min: 1 } }],
    ['a number above a bound with no least', '31', below, { refusal: { key: 'at_most', max: 30 } }],
    ['an exponent out of a float field', '1e400', length, { refusal: { key: 'required' } }],
  ])('%s', (_name, text, rules, reading) => {
    expect(readNumberText(text, rules)).toEqual(reading);
  });
});
