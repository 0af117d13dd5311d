// Lengths in the open project's unit and the interface's language.
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';

import { useEditState } from './edit/EditProvider';
import { formatLength, lengthUnit, type LengthUnit } from './units';

export function useLengthFormat(): { unit: LengthUnit; format: (mm: number, decimals?: number) => string } {
  const { i18n } = useTranslation();
  const unit = lengthUnit(useEditState((s) => s.projectMetadata?.unit));
  const format = useCallback(
    (mm: number, decimals?: number) => formatLength(mm, unit, i18n.language, decimals),
    [unit, i18n.language],
  );
  return { unit, format };
}
