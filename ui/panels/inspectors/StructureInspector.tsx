// The inspector of the selected bridge and tunnel stretches: what is built for their tracks.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { EmptyNote, Field, Section, SelectFrame } from '../../kit/inspector';
import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { selectedStretches, structureArgs, structureSections, type ShownChoice, type StructureSection } from './structureRules';

const MIXED = '';

export function StructureInspector() {
  const { t } = useTranslation();
  const items = useEditState((s) => s.selectedStructures);
  const stored = useMirror((m) => m.scenery.structures ?? null) as Record<string, unknown> | null;
  const sections = structureSections(selectedStretches(items), stored && typeof stored === 'object' ? stored : null);
  if (sections.length === 0) return <EmptyNote>{t('structure.mixed')}</EmptyNote>;
  return (
    <div className="vli-form properties-form" data-testid="structure-inspector">
      {sections.map((section) => (
        <StructureChoiceSection key={section.kind} section={section} />
      ))}
    </div>
  );
}

function StructureChoiceSection({ section }: { section: StructureSection }) {
  const { t } = useTranslation();
  const editing = useEditState((s) => s.appMode === 'Edit');
  const [failure, setFailure] = useState<string | null>(null);
  const choose = (choice: ShownChoice) => {
    setFailure(null);
    invoke('set_track_structures', structureArgs(section, choice)).catch((error: unknown) =>
      setFailure(errorText(error as never, t as unknown as Translate)),
    );
  };
  const label = t(`structure.kind.${section.kind}`, { count: section.count });
  return (
    <Section title={label} storageKey={`velmora-structure-section-${section.kind}`} testId={`structure-section-${section.kind}`}>
      <Field label={t('structure.subtitle')}>
        <SelectFrame
          value={section.common ?? MIXED}
          disabled={!editing}
          data-testid={`structure-choice-${section.kind}`}
          onChange={(event) => {
            if (event.target.value !== MIXED) choose(event.target.value as ShownChoice);
          }}
        >
          {section.common === null ? (
            <option value={MIXED} disabled>
              —
            </option>
          ) : null}
          {section.offered.map((choice) => (
            <option key={choice} value={choice}>
              {t(`structure.choice.${choice}`)}
            </option>
          ))}
        </SelectFrame>
      </Field>
      <div className="vli-hint" data-testid={`structure-hint-${section.kind}`}>
        {section.common === null
          ? t('structure.mixed')
          : t('structure.auto_is', { choice: section.autos.map((a) => t(`structure.choice.${a}`)).join(', ') })}
      </div>
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
    </Section>
  );
}
