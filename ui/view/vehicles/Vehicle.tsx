// One drawn vehicle: its model posed on the track and, for a locomotive, its name label with
// the speed bar. Clicking it selects it (or its train, for a wagon); a ghost ignores the pointer.
import { useThree, type ThreeEvent } from '@react-three/fiber';
import { useTranslation } from 'react-i18next';

import { useEditStore } from '../../state/edit/EditProvider';
import type { Entity } from '../../state/edit/editState';
import { ZLayers } from '../scene';
import { Html } from '../ViewHtml';
import { BuiltinLocomotive, ProceduralLocomotive, Wagon, type VehicleLook } from './VehicleModels';
import { statusColour } from './vehicleLook';
import type { VehiclePose } from './vehiclePoses';

export function Vehicle({ pose, name, speed, look }: { pose: VehiclePose; name: string | null; speed: number; look: VehicleLook }) {
  const store = useEditStore();
  const { t } = useTranslation();
  const canvas = useThree((s) => s.gl.domElement);
  const target: Entity = pose.kind === 'locomotive' ? { type: 'locomotive', id: pose.id } : { type: 'train', id: pose.id };
  const interactive = !look.ghost && !look.inert;
  const select = (event: { stopPropagation(): void }) => {
    const s = store.getState();
    if (!interactive || s.creationMode !== null || s.isLocoPositioning || s.assigningLocoId !== null) return;
    event.stopPropagation();
    void s.actions.setSelection(target);
  };
  const hover = (on: boolean) => (event: ThreeEvent<PointerEvent>) => {
    if (!interactive) return;
    event.stopPropagation();
    store.getState().actions.setHoveredSelection(on ? target : null);
    document.body.style.cursor = on ? 'pointer' : 'default';
    // The model has no title of its own: a lost one says so through the canvas's.
    if (look.faded) canvas.title = on ? t('locomotive.position_lost') : '';
  };
  const model =
    pose.kind === 'wagon' ? (
      <Wagon representation={pose.representation} lengthMm={pose.lengthMm} scale={pose.scale} look={look} />
    ) : pose.representation.type === 'Glb' ? (
      <BuiltinLocomotive model={pose.representation.model} scale={pose.scale} look={look} />
    ) : (
      <ProceduralLocomotive colour={pose.representation.color ?? '#6b7280'} lengthMm={pose.lengthMm} scale={pose.scale} look={look} />
    );
  const colour = statusColour(pose.status);
  return (
    <group position={pose.position}>
      <group
        name={`${pose.kind}-${look.ghost ? 'ghost-' : ''}${pose.key}`}
        rotation={pose.rotation}
        onClick={select}
        onPointerOver={hover(true)}
        onPointerOut={hover(false)}
        {...(interactive ? {} : { raycast: () => null })}
      >
        {model}
      </group>
      {name !== null ? (
        <Html position={[0, 0, ZLayers.TRAIN_LABELS]} center zIndexRange={[20, 0]}>
          <div
            className={look.ghost ? 'vehicle-label is-ghost' : 'vehicle-label'}
            data-testid={`vehicle-label-${pose.id}`}
            style={{ borderColor: colour }}
            title={look.faded ? t('locomotive.position_lost') : undefined}
            // The label is over the canvas, whose controls take the pointer on a press: the press
            // itself selects, and goes no further.
            onPointerDown={(event) => {
              if (event.button === 0) select(event);
            }}
            onPointerUp={(event) => event.stopPropagation()}
            onClick={(event) => event.stopPropagation()}
          >
            <span className="vehicle-label__name">{name}</span>
            {look.running ? (
              <span className="vehicle-label__bar">
                <span style={{ width: `${speed * 100}%`, background: colour }} />
              </span>
            ) : null}
          </div>
        </Html>
      ) : null}
    </group>
  );
}
