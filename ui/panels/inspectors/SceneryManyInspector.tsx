// The inspector of several scenery objects: how many, and deleting or duplicating them together.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ActionFooter, EmptyNote, Section } from '../../kit/inspector';
import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';

const DUPLICATE_OFFSET = { x: 20, y: -20 };

export function SceneryManyInspector({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const ids = useEditState((s) => s.selectedSceneryIds);
  const editing = useEditState((s) => s.appMode === 'Edit');
  const [failure, setFailure] = useState<string | null>(null);
  if (ids.length === 0) return <EmptyNote>{t('scenery.not_found')}</EmptyNote>;
  const run = async (call: () => Promise<unknown>) => {
    setFailure(null);
    try {
      await call();
      return true;
    } catch (error) {
      setFailure(errorText(error as never, t as unknown as Translate));
      return false;
    }
  };
  return (
    <div className="vli-form properties-form" data-testid="scenery-many-inspector">
      <Section title={t('scenery.section.selection')} storageKey="velmora-scenery-section-selection">
        <div>{t('scenery.selected_count', { count: ids.length })}</div>
        <div className="vli-hint">{t('scenery.selection_hint')}</div>
      </Section>
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
      {editing ? (
        <ActionFooter
          onDelete={() => void run(() => invoke('delete_scenery_objects', { ids })).then((done) => done && onClose())}
          deleteLabel={t('scenery.delete')}
          deleteTestId="scenery-delete"
        >
          <button type="button" className="vli-btn" onClick={() => void run(() => invoke('duplicate_scenery_objects', { ids, offset: DUPLICATE_OFFSET }))}>
            {t('scenery.duplicate')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}
