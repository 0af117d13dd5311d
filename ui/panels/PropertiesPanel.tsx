// The right-hand column: one inspector at a time under a common header, chosen from the
// selection, the multi-selections and the creation tool. It keeps no state of its own.
import type { ComponentType, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import {
  BlockIcon,
  HouseIcon,
  LayersIcon,
  LocomotiveIcon,
  SensorIcon,
  SettingsIcon,
  SquareIcon,
  TrackIcon,
  TrainIcon,
  TravelIcon,
} from '../kit/icons';
import { InspectorHeader } from '../kit/inspector';
import { useEditState, useEditStore } from '../state/edit/EditProvider';
import { useMirror } from '../state/mirror';
import { useLengthFormat } from '../state/useLengthFormat';
import { sensorAddressText } from './inspectors/blockRules';
import { BlockInspector } from './inspectors/BlockInspector';
import { LevelInspector } from './inspectors/LevelInspector';
import { MultiTrackInspector } from './inspectors/MultiTrackInspector';
import { SceneryManyInspector } from './inspectors/SceneryManyInspector';
import { SceneryObjectInspector } from './inspectors/SceneryObjectInspector';
import { SensorInspector } from './inspectors/SensorInspector';
import { StructureInspector } from './inspectors/StructureInspector';
import { TrackInspector } from './inspectors/TrackInspector';
import { LocomotiveInspector } from './inspectors/LocomotiveInspector';
import { TrainInspector } from './inspectors/TrainInspector';
import { ProjectSettingsForm } from './settings/ProjectSettingsForm';
import { TravelRequestForm } from './travels/TravelRequestForm';
import { routeInspector, trackHeader, type InspectorKind, type PanelRoute } from './propertiesRouting';

// A stable empty table: a selector must not hand out a new object each time.
const NONE = {};

export interface InspectorSlotProps {
  route: PanelRoute;
  onClose: () => void;
}

const numericId = (route: PanelRoute) => (route.entity === null ? null : Number(route.entity.id));

/** The inspector of each route. */
const INSPECTORS: Record<InspectorKind, ComponentType<InspectorSlotProps> | null> = {
  locomotive: ({ route, onClose }) =>
    route.entity === null ? (
      <LocomotiveInspector key="new" isNew onClose={onClose} />
    ) : (
      <LocomotiveInspector key={`loco-${route.entity.id}`} id={Number(route.entity.id)} isNew={false} onClose={onClose} />
    ),
  level: ({ route, onClose }) => <LevelInspector key={String(route.entity?.id)} id={Number(route.entity?.id)} onClose={onClose} />,
  sceneryObject: ({ route, onClose }) => <SceneryObjectInspector key={String(route.entity?.id)} id={Number(route.entity?.id)} onClose={onClose} />,
  structures: () => <StructureInspector />,
  sceneryMany: ({ onClose }) => <SceneryManyInspector onClose={onClose} />,
  train: ({ route, onClose }) => <TrainInspector key={`train-${route.entity?.id}`} id={Number(route.entity?.id)} onClose={onClose} />,
  track: ({ route, onClose }) => <TrackInspector key={String(route.entity?.id)} id={Number(route.entity?.id)} onClose={onClose} />,
  sensor: SensorSlot,
  block: BlockSlot,
  tracks: TracksSlot,
  travel: ({ onClose }) => <TravelRequestForm onClose={onClose} />,
  project: ({ onClose }) => <ProjectSettingsForm onClose={onClose} />,
};

/** Forms that carry their own header, and close themselves out of a creation or a selection. */
const OWN_HEADER: ReadonlySet<InspectorKind> = new Set(['project', 'locomotive', 'train', 'travel']);

function SensorSlot({ route, onClose }: InspectorSlotProps) {
  const editingId = useEditState((s) => s.editingSensorId);
  const id = editingId ?? numericId(route);
  return <SensorInspector key={String(id)} id={id} onClose={onClose} />;
}

function BlockSlot({ route, onClose }: InspectorSlotProps) {
  const editingId = useEditState((s) => s.editingBlockId);
  const id = editingId ?? numericId(route);
  return <BlockInspector key={String(id)} id={id} onClose={onClose} />;
}

function TracksSlot() {
  const ids = useEditState((s) => s.selectedTrackIds);
  return <MultiTrackInspector ids={ids} />;
}

const ICONS: Record<string, ReactNode> = {
  block: <BlockIcon size={20} />,
  locomotive: <LocomotiveIcon size={20} />,
  train: <TrainIcon size={20} />,
  sensor: <SensorIcon size={20} />,
  track: <TrackIcon size={20} />,
  travelRequest: <TravelIcon size={20} />,
  project: <SettingsIcon size={20} />,
  level: <LayersIcon size={20} />,
  scenery: <HouseIcon size={20} />,
};

export function PropertiesPanel() {
  const store = useEditStore();
  const inputs = useEditState(
    useShallow((s) => ({
      editMode: s.appMode === 'Edit',
      selection: s.selection,
      creationMode: s.creationMode,
      selectedTrackIds: s.selectedTrackIds,
      selectedSceneryIds: s.selectedSceneryIds,
      selectedStructureCount: s.selectedStructures.length,
    })),
  );
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, { definition: number }>;
  const definitions = useMirror((m) => m.infra.definitions) as Record<string, { track_type?: string }> | undefined;
  const isTurnout = (id: number) => definitions?.[String(tracks[String(id)]?.definition)]?.track_type === 'Turnout';
  const route = routeInspector(inputs, isTurnout);
  const Inspector = route ? INSPECTORS[route.kind] : null;
  if (!route || !Inspector) return null;
  const actions = store.getState().actions;
  // A form that creates (a locomotive, a travel, the settings tool) puts its tool down when closed.
  const closeForm = () => {
    actions.setIsSelectionDirty(false);
    void (store.getState().creationMode !== null ? actions.setCreationMode(null) : actions.setSelection(null));
  };
  const close = OWN_HEADER.has(route.kind) ? closeForm : () => void actions.clearSelection();
  return (
    <aside className="properties-panel" data-type={route.iconType} data-category={route.category} data-testid="properties-panel">
      {OWN_HEADER.has(route.kind) ? null : <PanelHeader route={route} onClose={close} />}
      <div className="properties-panel__body">
        <Inspector route={route} onClose={close} />
      </div>
    </aside>
  );
}

function PanelHeader({ route, onClose }: { route: PanelRoute; onClose: () => void }) {
  const { t } = useTranslation();
  const { title, subtitle } = usePanelTitles(route);
  return (
    <InspectorHeader
      category={route.category}
      icon={ICONS[route.iconType] ?? <SquareIcon size={20} />}
      title={<span data-testid="properties-title">{title}</span>}
      subtitle={subtitle}
      onClose={onClose}
      closeLabel={t('common.close')}
    />
  );
}

type Named = { id: number; name?: string };

/** The header's title and subtitle for a route. */
function usePanelTitles(route: PanelRoute): { title: ReactNode; subtitle: ReactNode } {
  const { t } = useTranslation();
  const { unit, format } = useLengthFormat();
  const edit = useEditState(
    useShallow((s) => ({
      creationMode: s.creationMode,
      metadata: s.projectMetadata as { name?: string } | null,
      pendingBlock: s.pendingBlockBoundaries,
      pendingSensor: s.pendingSensorBoundaries,
      editingBlockId: s.editingBlockId,
      editingSensorId: s.editingSensorId,
      selectedTrackIds: s.selectedTrackIds,
      sceneryCount: s.selectedSceneryIds.length,
      structureCount: s.selectedStructures.length,
    })),
  );
  const m = useMirror(
    useShallow((s) => ({
      locomotives: s.locomotives.entities as unknown as Record<string, Named & { address?: number }>,
      trains: s.trains.entities as unknown as Record<string, Named & { composition?: { type?: string }[] }>,
      blocks: s.infra.blocks.entities as unknown as Record<string, Named>,
      sensors: s.infra.sensors.entities as unknown as Record<string, { id: number; block_id?: number | null; address?: Record<string, unknown> }>,
      tracks: s.infra.tracks.entities as unknown as Record<string, { definition: number }>,
      actuators: s.infra.actuators.entities as unknown as Record<string, { id: number; track_id: number; address?: number }>,
      definitions: (s.infra.definitions ?? NONE) as Record<string, { vendor?: string; reference?: string; track_type?: string }>,
      levels: s.infra.levels as { entities?: Record<string, Named & { altitude?: number }> } | undefined,
      scenery: s.scenery.objects.entities as unknown as Record<string, Named & { kind?: { type?: string } }>,
    })),
  );
  const id = route.entity?.id;
  const key = String(id);
  switch (route.kind) {
    case 'locomotive': {
      const loco = route.entity ? m.locomotives[key] : undefined;
      if (!route.entity) return { title: t('locomotive.new_title'), subtitle: t('common.creation') };
      return {
        title: loco?.name || t('locomotive.default_name', { id }),
        subtitle: loco?.address !== undefined ? t('locomotive.subtitle', { address: loco.address }) : t('locomotive.label'),
      };
    }
    case 'level': {
      const level = m.levels?.entities?.[key];
      if (!level) return { title: t('levels.not_found'), subtitle: '' };
      return { title: level.name ?? '', subtitle: t('levels.subtitle', { altitude: format(level.altitude ?? 0), unit }) };
    }
    case 'sceneryObject': {
      const object = m.scenery[key];
      const title = object?.name || (object?.kind?.type ? t(`scenery.kind.${object.kind.type}`) : t('scenery.not_found'));
      return { title, subtitle: t('scenery.title_many') };
    }
    case 'structures':
      return { title: t('structure.title_many', { count: edit.structureCount }), subtitle: t('structure.subtitle') };
    case 'sceneryMany':
      return { title: t('scenery.title_many'), subtitle: t('scenery.subtitle_many', { count: edit.sceneryCount }) };
    case 'train': {
      const train = m.trains[key];
      const locos = train?.composition?.filter((v) => v.type === 'Locomotive').length ?? 0;
      return {
        title: train?.name || t('train.title_default', { id }),
        subtitle: train ? `${t('train.label')} · ${t('train.summary_locos', { count: locos })}` : t('train.label'),
      };
    }
    case 'track': {
      const track = m.tracks[key];
      const definition = track ? m.definitions[String(track.definition)] : undefined;
      const addresses = Object.values(m.actuators)
        .filter((a) => a.track_id === Number(id))
        .sort((a, b) => a.id - b.id)
        .map((a) => a.address ?? 0);
      const header = trackHeader({
        id: Number(id),
        turnout: definition?.track_type === 'Turnout',
        addresses,
        vendor: definition?.vendor,
        reference: definition?.reference,
        hasDefinition: definition !== undefined,
      });
      const title = t(header.titleKey, { id }) + (header.addresses ? ` · ${t('track.title_address', { addresses: header.addresses })}` : '');
      return {
        title,
        subtitle: (
          <>
            {header.piece ?? t('common.edit')}
            {header.missingAddress ? (
              <>
                {' · '}
                <span className="properties-warning">{t('track.no_address')}</span>
              </>
            ) : null}
          </>
        ),
      };
    }
    case 'sensor': {
      const sensorId = edit.editingSensorId ?? (route.entity ? Number(route.entity.id) : null);
      const sensor = sensorId === null ? undefined : m.sensors[String(sensorId)];
      if (!sensor) return { title: t('sensor.new_sensor'), subtitle: t('common.creation') };
      const subtitle = edit.pendingSensor
        ? t('sensor.new_coverage')
        : edit.creationMode === 'sensor'
          ? t('sensor.redefining')
          : (sensorAddressText(sensor.address) ?? t('sensor.label'));
      return { title: t('sensor.title', { id: sensor.id }), subtitle };
    }
    case 'block': {
      const blockId = edit.editingBlockId ?? (route.entity ? Number(route.entity.id) : null);
      const block = blockId === null ? undefined : m.blocks[String(blockId)];
      if (!block) return { title: t('block.new_block'), subtitle: t('common.creation') };
      const count = Object.values(m.sensors).filter((s) => s.block_id === block.id).length;
      const subtitle = edit.pendingBlock
        ? t('block.new_limits')
        : edit.creationMode === 'block'
          ? t('block.redefining')
          : t('block.subtitle', { count });
      return { title: block.name || t('block.default_name', { id: block.id }), subtitle };
    }
    case 'tracks':
      return { title: t('tracks_selection.title'), subtitle: t('tracks_selection.count', { count: edit.selectedTrackIds.length }) };
    case 'travel':
      return { title: t('travel.new_title'), subtitle: t('travel.subtitle') };
    case 'project':
      return { title: edit.metadata?.name || t('project.settings'), subtitle: t('project.subtitle') };
  }
}
